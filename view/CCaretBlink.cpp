/*
 * Toggles a caret flag on a timer and repaints only the caret's rectangle each time; the view
 * drives Restart and Stop.
 */
#include "view/CCaretBlink.h"

#include <QApplication>
#include <QTimerEvent>
#include <QWidget>

#include <utility>

CCaretBlink::CCaretBlink(QWidget& view, std::function<QRect()> caretRect)
    : m_view(view), m_fnCaretRect(std::move(caretRect)) {}

void CCaretBlink::Restart() {
    m_bOn = true;
    const int flash = QApplication::cursorFlashTime();
    // Each phase lasts half the flash time, so on and off together take one period. Without focus
    // the timer stops while the caret stays on.
    if (m_view.hasFocus() && flash > 0)
        m_timer.start(flash / 2, this);
    else
        m_timer.stop();
}

void CCaretBlink::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_timer.timerId()) {
        QObject::timerEvent(e);
        return;
    }
    m_bOn = !m_bOn;
    m_view.update(m_fnCaretRect());
}
