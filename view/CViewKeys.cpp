#include "view/CViewKeys.h"

namespace {

constexpr unsigned int CHAR_BACKSPACE = 8;

// Ctrl with @, a letter, [, \, ], ^ or _ types the control code 0 to 31, as a terminal does.
constexpr int CHORD_FIRST = '@';
constexpr int CHORD_LAST = '_';

} // namespace

bool CViewKeys::IsFieldKey(const SKeyPress& key) {
    if (key.bFrameKey || (key.nMods & (MOD_CONTROL | MOD_ALT | MOD_META)) != 0)
        return false;
    switch (key.nKey) {
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_BACKSPACE:
    case KEY_DELETE:
    case KEY_SPACE:
        return true;
    default:
        return !key.text.empty() && key.bPrintable;
    }
}

CViewKeys::SKeyAction CViewKeys::Classify(const SKeyPress& key) {
    if (key.bFrameKey)
        return {};
    const bool shift = (key.nMods & MOD_SHIFT) != 0;
    const bool ctrl = (key.nMods & MOD_CONTROL) != 0;
    const bool altOrMeta = (key.nMods & (MOD_ALT | MOD_META)) != 0;
    switch (key.nKey) {
    case KEY_LEFT:
        return {ctrl ? EAction::MoveWord : EAction::MoveCaret, -1, shift};
    case KEY_RIGHT:
        return {ctrl ? EAction::MoveWord : EAction::MoveCaret, 1, shift};
    case KEY_HOME:
        return altOrMeta ? SKeyAction{} : SKeyAction{EAction::MoveHome, 0, shift};
    case KEY_END:
        return altOrMeta ? SKeyAction{} : SKeyAction{EAction::MoveEnd, 0, shift};
    case KEY_UP:
        return {EAction::MoveLine, -1, shift};
    case KEY_DOWN:
        return {EAction::MoveLine, 1, shift};
    case KEY_PAGE_UP:
    case KEY_PAGE_DOWN:
        // Unshifted they are the main window's page commands.
        if (!shift || ctrl || altOrMeta)
            return {};
        return {EAction::MovePage, key.nKey == KEY_PAGE_UP ? -1 : 1, true};
    case KEY_BACKSPACE:
        return {EAction::TypeCode, 0, false, CHAR_BACKSPACE};
    case KEY_RETURN:
    case KEY_ENTER:
    case KEY_ESCAPE:
    case KEY_TAB:
    case KEY_BACKTAB:
        return {};
    default:
        break;
    }
    // A field's text changes only by typing over it, which the document hears of.
    if (key.nKey == KEY_DELETE)
        return {EAction::Refuse};
    // A control chord is typed also where the platform counts it among its editing keys.
    if (ctrl && !altOrMeta && key.nKey >= CHORD_FIRST && key.nKey <= CHORD_LAST)
        return {EAction::TypeCode, 0, false, static_cast<unsigned int>(key.nKey - CHORD_FIRST)};
    if (key.bEditing)
        return {EAction::Refuse};
    if (altOrMeta || ctrl)
        return {};
    if (key.text.empty() || !key.bPrintable)
        return {};
    return {EAction::TypeText};
}
