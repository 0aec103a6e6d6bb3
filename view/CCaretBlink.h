#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QRect>

#include <functional>

class QTimerEvent;
class QWidget;

// The caret's blinking in the view's painted fields: shown at once whenever it moves or the
// view gets the focus, then off and on by halves of the platform's flash time while the view
// keeps the focus. A flash time of 0 means a steady caret.
class CCaretBlink : public QObject {
    Q_OBJECT
public:
    // `caretRect` answers where the caret stands in `view`, which is repainted there at
    // each change.
    CCaretBlink(QWidget& view, std::function<QRect()> caretRect);

    [[nodiscard]] bool IsOn() const { return m_bOn; }
    void Restart();
    void Stop() { m_timer.stop(); }

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    QWidget& m_view;
    std::function<QRect()> m_fnCaretRect;
    QBasicTimer m_timer;
    bool m_bOn = true;
};
