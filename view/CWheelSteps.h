#pragma once

#include <cstdint>

// Turns of a mouse wheel counted as whole steps (lines or pages). High-resolution wheels send
// parts of a notch: they are summed until they make a whole step, and the rest waits for the
// next turn.
class CWheelSteps {
public:
    // The angle of one notch, in eighths of a degree.
    static constexpr int64_t NOTCH = 120;

    // A turn by `delta` eighths of a degree at `perNotch` steps a notch; the sign is the
    // wheel's. `bPages` names the kind of step: a turn of the other kind starts the sum
    // afresh. Answers the whole steps made, 0 while they are still parts of one.
    [[nodiscard]] int64_t Turn(int delta, int perNotch, bool bPages);

private:
    // Steps times eighths of a degree not yet a whole step.
    int64_t m_nSum = 0;
    bool m_bPages = false;
};
