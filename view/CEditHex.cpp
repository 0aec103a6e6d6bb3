#include "view/CEditHex.h"

#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"

bool CEditHex::OnChar(unsigned int nChar, CPyxwellDoc& doc) {
    const unsigned int c = nChar >= 'a' && nChar <= 'z' ? nChar - 'a' + 'A' : nChar;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // Overtype: the digit at the caret is replaced; behind the second digit nothing is
        // selected and the limit refuses the insertion, so the text stays.
        SetSel(start, start + 1);
        ReplaceSel(std::u32string(1, static_cast<char32_t>(c)));
        SetChanged(true);
        doc.UpdateAllViews(HINT_HEX_TYPED, this);
        return true;
    }
    if (c == ' ') {
        SetMarked(!m_bMarked);
        doc.UpdateAllViews(HINT_TOGGLE_MARK, this);
        return true;
    }
    return false;
}
