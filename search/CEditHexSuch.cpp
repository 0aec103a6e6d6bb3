#include "search/CEditHexSuch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>

namespace {

bool IsHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Checks every change of the text, so that pasting (shortcut or context menu) obeys the same
// rule as typing; lower-case digits are taken in upper case.
class CHexDigitsValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        input = input.toUpper();
        for (const QChar c : input) {
            if (!IsHexDigit(c)) {
                QApplication::beep();
                return Invalid;
            }
        }
        return input.size() <= CEditHexSuch::HEX_FIELD_LIMIT ? Acceptable : Invalid;
    }
};

// Keys that the dialog or the edit handles as keys rather than as typed characters.
bool IsNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
        return true;
    default:
        return false;
    }
}

} // namespace

CEditHexSuch::CEditHexSuch(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(HEX_FIELD_LIMIT);
    setValidator(new CHexDigitsValidator(this));
}

void CEditHexSuch::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (IsNavigationKey(event->key()) || text.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A typed character (clipboard shortcuts and Backspace arrive as control characters).
    const QChar c = text.at(0).toUpper();
    if (text.size() != 1 || !IsHexDigit(c) || (event->modifiers() & Qt::ControlModifier)) {
        QApplication::beep();
        event->accept();
        return;
    }
    // Overtype: the digit replaces the character at the caret; behind the second digit the
    // length limit leaves the text as it is.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    if (start < static_cast<int>(this->text().size()))
        setSelection(start, 1);
    else
        deselect();
    insert(QString(c));
    event->accept();
}
