#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>

#include <functional>

class QTimerEvent;

// A drag that leaves the view's page above or below it: while the button is held there, the
// page scrolls by a line at a steady pace and the choice follows. The view says where the
// mouse is; this keeps the pace and calls `step` with the direction (-1 up, 1 down) and the
// mouse's point, once at once and then at each beat, until the mouse is back on the page or
// the button is up.
class CDragScroll : public QObject {
    Q_OBJECT
public:
    explicit CDragScroll(std::function<void(int direction, const QPoint& pos)> step)
        : m_fnStep(std::move(step)) {}

    // The mouse with the button down at `pos`; `direction` where that lies from the page
    // (0 on it).
    void Follow(int direction, const QPoint& pos);
    void Stop() { m_timer.stop(); }
    [[nodiscard]] bool IsActive() const { return m_timer.isActive(); }

    // Between two steps.
    static constexpr int STEP_MS = 50;

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    std::function<void(int, const QPoint&)> m_fnStep;
    QBasicTimer m_timer;
    int m_nDirection = 0;
    QPoint m_ptMouse;
};
