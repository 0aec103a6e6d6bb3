/*
 * Runs a repeating timer for a drag outside the page and calls the step function with the latest
 * direction and point that Follow stored.
 */
#include "view/CDragScroll.h"

#include <QApplication>
#include <QTimerEvent>

void CDragScroll::Follow(int direction, const QPoint& pos) {
    m_nDirection = direction;
    m_ptMouse = pos;
    if (direction == 0) {
        m_timer.stop();
        return;
    }
    // Already beating: only the stored direction and point change, so every mouse move does not
    // reset the pace.
    if (m_timer.isActive())
        return;
    m_timer.start(STEP_MS, this);
    // The first step comes at once, not after STEP_MS.
    m_fnStep(m_nDirection, m_ptMouse);
}

void CDragScroll::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_timer.timerId()) {
        QObject::timerEvent(e);
        return;
    }
    // A release the view did not see (outside the window) ends it too.
    if ((QApplication::mouseButtons() & Qt::LeftButton) == 0) {
        m_timer.stop();
        return;
    }
    m_fnStep(m_nDirection, m_ptMouse);
}
