/*
 * Sums wheel turns into whole steps and keeps the remainder for the next turn.
 */
#include "view/CWheelSteps.h"

int64_t CWheelSteps::Turn(int delta, int perNotch, bool bPages) {
    if (bPages != m_bPages) {
        m_bPages = bPages;
        m_nSum = 0;
    }
    m_nSum += static_cast<int64_t>(delta) * perNotch;
    // For example, delta 60 at 3 per notch adds 180: one step is returned and 60 stays.
    const int64_t steps = m_nSum / NOTCH;
    m_nSum -= steps * NOTCH;
    return steps;
}
