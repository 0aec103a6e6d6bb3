#pragma once

#include "view/CEditField.h"

class CPyxwellDoc;

// The character field of a line: a typed character overwrites the one at the caret. Its
// limit is the number of valid bytes of the line, so nothing can be typed behind them.
class CEditAsc : public CEditField {
public:
    explicit CEditAsc(int line) : CEditField(line) {}

    // A typed character, as its Windows-1252 code: it overwrites the character at the caret,
    // shown as itself until the next fill, and HINT_CHAR_TYPED goes out through the document.
    // Answers false for Backspace and behind the last valid byte: the caller beeps.
    bool OnChar(unsigned int nChar, CPyxwellDoc& doc);
};
