#include "view/CViewKeys.h"

#include <gtest/gtest.h>

namespace {

using A = CViewKeys::EAction;
using V = CViewKeys;
constexpr unsigned int SHIFT = V::MOD_SHIFT;
constexpr unsigned int CTRL = V::MOD_CONTROL;
constexpr unsigned int ALT = V::MOD_ALT;
constexpr unsigned int META = V::MOD_META;

TEST(ViewKeys, EachKeyHasOneActionAndOnlyPlainTypingGoesAheadOfTheShortcuts) {
    struct KeyCase {
        int key;
        unsigned int mods;
        std::u32string text;
        bool editing;
        CViewKeys::SKeyAction action;
        bool fieldKey;
        // One of the main window's keys, as its command table says.
        bool frame = false;
    };
    const KeyCase cases[] = {
        // The main window's keys, whatever else holds.
        {V::KEY_HOME, 0, U"", false, {A::Pass}, false, true},
        {V::KEY_END, 0, U"", false, {A::Pass}, false, true},
        {V::KEY_PAGE_UP, 0, U"", false, {A::Pass}, false, true},
        {V::KEY_PAGE_DOWN, 0, U"", false, {A::Pass}, false, true},
        {'G', CTRL, U"\x07", false, {A::Pass}, false, true},
        {V::KEY_F1 + 2, 0, U"", false, {A::Pass}, false, true},
        {'C', CTRL, U"\x03", false, {A::Pass}, false, true},
        {'V', CTRL, U"\x16", true, {A::Pass}, false, true},
        {V::KEY_INSERT, SHIFT, U"", true, {A::Pass}, false, true},
        {V::KEY_DELETE, SHIFT, U"", true, {A::Pass}, false, true},
        {V::KEY_BACKSPACE, ALT, U"", false, {A::Pass}, false, true},
        {'A', 0, U"a", false, {A::Pass}, false, true},
        // Keys without a command of the window keep their meaning in the fields.
        {'P', CTRL | SHIFT, U"\x10", false, {A::TypeCode, 0, false, 0x10}, false},
        {V::KEY_PAGE_DOWN, CTRL, U"", false, {A::Pass}, false},
        {V::KEY_PAGE_UP, CTRL | SHIFT, U"", false, {A::Pass}, false},
        {V::KEY_F35, SHIFT, U"", false, {A::Pass}, false},
        // The caret keys move by a character or by a line, Shift extending the selection;
        // Shift with PageUp or PageDown extends it by a page.
        {V::KEY_LEFT, 0, U"", false, {A::MoveCaret, -1, false}, true},
        {V::KEY_UP, 0, U"", false, {A::MoveLine, -1, false}, true},
        {V::KEY_RIGHT, SHIFT, U"", false, {A::MoveCaret, 1, true}, true},
        {V::KEY_DOWN, SHIFT, U"", false, {A::MoveLine, 1, true}, true},
        {V::KEY_PAGE_UP, SHIFT, U"", false, {A::MovePage, -1, true}, false},
        {V::KEY_PAGE_DOWN, SHIFT, U"", false, {A::MovePage, 1, true}, false},
        // As in an edit field: Ctrl moves by words, Home and End with Shift select to the
        // field's start or end, with Ctrl they go there.
        {V::KEY_LEFT, CTRL, U"", false, {A::MoveWord, -1, false}, false},
        {V::KEY_RIGHT, CTRL | SHIFT, U"", false, {A::MoveWord, 1, true}, false},
        {V::KEY_HOME, SHIFT, U"", false, {A::MoveHome, 0, true}, false},
        {V::KEY_END, SHIFT, U"", false, {A::MoveEnd, 0, true}, false},
        {V::KEY_HOME, CTRL, U"", false, {A::MoveHome, 0, false}, false},
        {V::KEY_END, CTRL | SHIFT, U"", false, {A::MoveEnd, 0, true}, false},
        {V::KEY_HOME, ALT, U"", false, {A::Pass}, false},
        // Backspace is typed, also with Ctrl; the field refuses it.
        {V::KEY_BACKSPACE, 0, U"\b", false, {A::TypeCode, 0, false, 8}, true},
        {V::KEY_BACKSPACE, CTRL, U"", true, {A::TypeCode, 0, false, 8}, false},
        // Dialog navigation and the default buttons are the window's.
        {V::KEY_RETURN, 0, U"\r", false, {A::Pass}, false},
        {V::KEY_ENTER, 0, U"\r", false, {A::Pass}, false},
        {V::KEY_ESCAPE, 0, U"\x1B", false, {A::Pass}, false},
        {V::KEY_TAB, 0, U"\t", false, {A::Pass}, false},
        {V::KEY_BACKTAB, SHIFT, U"", false, {A::Pass}, false},
        // Deleting and the platform's other editing keys would change a field unseen.
        {V::KEY_DELETE, 0, U"\x7F", false, {A::Refuse}, true},
        {V::KEY_DELETE, CTRL, U"", true, {A::Refuse}, false},

        // Alt and Meta chords are the menu's.
        {'A', ALT, U"a", false, {A::Pass}, false},
        {'A', META, U"a", false, {A::Pass}, false},
        // Every control chord types its control code, also where the platform counts it
        // among its editing keys; Ctrl with anything else is not typed.
        {'B', CTRL, U"\x02", false, {A::TypeCode, 0, false, 2}, false},
        {'K', CTRL | SHIFT, U"\x0B", true, {A::TypeCode, 0, false, 11}, false},
        {'W', CTRL, U"\x17", true, {A::TypeCode, 0, false, 0x17}, false},
        {'@', CTRL, U"", false, {A::TypeCode, 0, false, 0}, false},
        {'[', CTRL, U"\x1B", false, {A::TypeCode, 0, false, 0x1B}, false},
        {'_', CTRL, U"\x1F", false, {A::TypeCode, 0, false, 0x1F}, false},
        {'A', CTRL | ALT, U"", false, {A::Pass}, false},
        {'1', CTRL, U"1", false, {A::Pass}, false},
        // Printable text is typed, Space included.
        {'A', 0, U"a", false, {A::TypeText}, true},
        {'A', SHIFT, U"A", false, {A::TypeText}, true},
        {V::KEY_SPACE, 0, U" ", false, {A::TypeText}, true},
        {V::KEY_OTHER, 0, U"\u0142", false, {A::TypeText}, true},
        {0xC4, 0, U"\u00C4", false, {A::TypeText}, true},
        // No text, or a control character as text: nothing.
        {V::KEY_OTHER, 0, U"", false, {A::Pass}, false},
        {V::KEY_OTHER, 0, U"\x01", false, {A::Pass}, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key << " mods " << c.mods);
        CViewKeys::SKeyPress key;
        key.nKey = c.key;
        key.nMods = c.mods;
        key.text = c.text;
        key.bPrintable = !c.text.empty() && c.text[0] >= 0x20 && c.text[0] != 0x7F;
        key.bEditing = c.editing;
        key.bFrameKey = c.frame;
        const CViewKeys::SKeyAction action = CViewKeys::Classify(key);
        EXPECT_EQ(static_cast<int>(action.action), static_cast<int>(c.action.action));
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(CViewKeys::IsFieldKey(key), c.fieldKey);
    }
}

} // namespace
