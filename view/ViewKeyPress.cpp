/*
 * Translates a toolkit key event into the view's own key record. ToViewKey maps the key number
 * onto the view's key codes. ViewKeyPress then adds four modifier flags, the typed text as code
 * points, whether that text prints, and whether the event matches one of the platform's editing
 * shortcuts.
 */
#include "view/ViewKeyPress.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QString>

namespace {

int ToViewKey(int key) {
    // Character keys keep their Latin-1 code.
    if (key >= 0 && key <= 0xFF)
        return key;
    // Function keys map by their offset from KEY_F1: F5 gives KEY_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return CViewKeys::KEY_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Left:
        return CViewKeys::KEY_LEFT;
    case Qt::Key_Right:
        return CViewKeys::KEY_RIGHT;
    case Qt::Key_Up:
        return CViewKeys::KEY_UP;
    case Qt::Key_Down:
        return CViewKeys::KEY_DOWN;
    case Qt::Key_Home:
        return CViewKeys::KEY_HOME;
    case Qt::Key_End:
        return CViewKeys::KEY_END;
    case Qt::Key_PageUp:
        return CViewKeys::KEY_PAGE_UP;
    case Qt::Key_PageDown:
        return CViewKeys::KEY_PAGE_DOWN;
    case Qt::Key_Insert:
        return CViewKeys::KEY_INSERT;
    case Qt::Key_Delete:
        return CViewKeys::KEY_DELETE;
    case Qt::Key_Backspace:
        return CViewKeys::KEY_BACKSPACE;
    case Qt::Key_Return:
        return CViewKeys::KEY_RETURN;
    case Qt::Key_Enter:
        return CViewKeys::KEY_ENTER;
    case Qt::Key_Escape:
        return CViewKeys::KEY_ESCAPE;
    case Qt::Key_Tab:
        return CViewKeys::KEY_TAB;
    case Qt::Key_Backtab:
        return CViewKeys::KEY_BACKTAB;
    // Any other key, such as a modifier pressed alone, becomes KEY_OTHER.
    default:
        return CViewKeys::KEY_OTHER;
    }
}

} // namespace

// The event is only read, and e must not be null.
CViewKeys::SKeyPress ViewKeyPress(const QKeyEvent* e) {
    CViewKeys::SKeyPress key;
    key.nKey = ToViewKey(e->key());
    const Qt::KeyboardModifiers mods = e->modifiers();
    // The Keypad and group-switch modifiers set no flag.
    if ((mods & Qt::ShiftModifier) != 0)
        key.nMods |= CViewKeys::MOD_SHIFT;
    if ((mods & Qt::ControlModifier) != 0)
        key.nMods |= CViewKeys::MOD_CONTROL;
    if ((mods & Qt::AltModifier) != 0)
        key.nMods |= CViewKeys::MOD_ALT;
    if ((mods & Qt::MetaModifier) != 0)
        key.nMods |= CViewKeys::MOD_META;
    const QString text = e->text();
    // Taken as UCS-4, a character outside the Basic Multilingual Plane arrives as one code point
    // rather than two surrogate halves.
    for (const char32_t c : text.toUcs4())
        key.text.push_back(c);
    // Only the first character is tested, and empty text counts as not printable.
    key.bPrintable = !text.isEmpty() && text.at(0).isPrint();
    // The event counts as editing if it matches any of the platform's bindings for these commands.
    key.bEditing =
        e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
        e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
        e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteStartOfWord) ||
        e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteEndOfLine);
    return key;
}
