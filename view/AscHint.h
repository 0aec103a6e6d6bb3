#pragma once

class CEditAsc;

// What a character field passes with HINT_CHAR_TYPED; it lives for the call only.
struct AscHint {
    // The typed character's Windows-1252 byte.
    unsigned int nChar = 0;
    // The caret before typing: the column of the byte.
    int nCol = 0;
    CEditAsc* pEdit = nullptr;
};
