#pragma once

#include <string>

// What a key pressed in the hex view does, decided from the key alone; the widget then
// carries it out on the field that has the focus. Keys are numbered as the toolkit numbers
// them: a character key by its Latin-1 code (letters upper case), the other keys from
// KEY_LEFT on.
class CViewKeys {
public:
    static constexpr int KEY_OTHER = 0;
    static constexpr int KEY_SPACE = 0x20;
    static constexpr int KEY_LEFT = 0x10000;
    static constexpr int KEY_RIGHT = 0x10001;
    static constexpr int KEY_UP = 0x10002;
    static constexpr int KEY_DOWN = 0x10003;
    static constexpr int KEY_HOME = 0x10004;
    static constexpr int KEY_END = 0x10005;
    static constexpr int KEY_PAGE_UP = 0x10006;
    static constexpr int KEY_PAGE_DOWN = 0x10007;
    static constexpr int KEY_INSERT = 0x10008;
    static constexpr int KEY_DELETE = 0x10009;
    static constexpr int KEY_BACKSPACE = 0x1000A;
    static constexpr int KEY_RETURN = 0x1000B;
    static constexpr int KEY_ENTER = 0x1000C;
    static constexpr int KEY_ESCAPE = 0x1000D;
    static constexpr int KEY_TAB = 0x1000E;
    static constexpr int KEY_BACKTAB = 0x1000F;
    // F1 to F35, consecutive.
    static constexpr int KEY_F1 = 0x10100;
    static constexpr int KEY_F35 = KEY_F1 + 34;

    static constexpr unsigned int MOD_SHIFT = 1;
    static constexpr unsigned int MOD_CONTROL = 2;
    static constexpr unsigned int MOD_ALT = 4;
    static constexpr unsigned int MOD_META = 8;

    struct SKeyPress {
        int nKey = KEY_OTHER;
        unsigned int nMods = 0;
        // The characters the key produces.
        std::u32string text;
        // Its first character is a printable one.
        bool bPrintable = false;
        // The platform counts the key among its editing shortcuts (paste, cut, undo, redo,
        // delete a word or to the end of the line).
        bool bEditing = false;
        // The key belongs to a command of the main window, as its command table says: it never
        // reaches a field, whether the command is enabled or not.
        bool bFrameKey = false;
    };

    // The caret moves, MoveCaret to MoveEnd, come one after the other.
    enum class EAction {
        // Not the view's key: it goes on to the window.
        Pass,
        // The caret moves by nDelta characters, extending the selection with bExtend; from
        // the end of a field on to the next, from its start back to the one before.
        MoveCaret,
        // The caret goes nDelta lines down (up when negative), extending the selection with
        // bExtend.
        MoveLine,
        // Shift with PageUp or PageDown: the selection grows by nDelta pages.
        MovePage,
        // The caret goes by a word (nDelta), to the field's start or to its end, extending
        // the selection with bExtend.
        MoveWord,
        MoveHome,
        MoveEnd,
        // The character code nCode is typed.
        TypeCode,
        // The key's text is typed.
        TypeText,
        // A key that would change the text behind the document's back: refused.
        Refuse,
    };

    struct SKeyAction {
        EAction action = EAction::Pass;
        int nDelta = 0;
        bool bExtend = false;
        unsigned int nCode = 0;
        bool operator==(const SKeyAction&) const = default;
    };

    [[nodiscard]] static SKeyAction Classify(const SKeyPress& key);
    // Whether the view takes the key ahead of the window's shortcuts: plain typing, that is
    // the caret keys, Backspace, Delete, Space and printable characters without Ctrl, Alt
    // or Meta, unless the key is one of the main window's.
    [[nodiscard]] static bool IsFieldKey(const SKeyPress& key);
};
