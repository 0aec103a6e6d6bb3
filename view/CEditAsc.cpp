/*
 * Overwrites one character of a character field with a typed byte and tells the views through the
 * document.
 */
#include "view/CEditAsc.h"

#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "view/AscHint.h"
#include "text/CCharset1252.h"

namespace {

constexpr unsigned int CHAR_BACKSPACE = 8;

} // namespace

bool CEditAsc::OnChar(unsigned int nChar, CPyxwellDoc& doc) {
    if (nChar == CHAR_BACKSPACE || nChar > 0xFF)
        return false;
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (static_cast<size_t>(start) >= GetLimitText())
        return false;
    // Selecting the character at the caret makes ReplaceSel overwrite it instead of inserting; the
    // limit check above keeps start inside the valid bytes.
    SetSel(start, start + 1);
    ReplaceSel(std::u32string(1, CCharset1252::ToUnicode(static_cast<unsigned char>(nChar))));
    // The hint lives on the stack and is valid only while UpdateAllViews runs.
    AscHint hint{nChar, start, this};
    doc.UpdateAllViews(HINT_CHAR_TYPED, &hint);
    return true;
}
