#include "view/CEditHex.h"

#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"

#include <cctype>

namespace {

int DigitValue(char c) {
    const auto upper = static_cast<signed char>(std::toupper(static_cast<unsigned char>(c)));
    return static_cast<signed char>(upper >= 'A' ? upper - 55 : upper - 48);
}

} // namespace

int CEditHex::HexToByte(const char* p) {
    return 16 * DigitValue(p[0]) + DigitValue(p[1]);
}

int CEditHex::HexToByte(const std::u32string& text) {
    char digits[3] = {0, 0, 0};
    for (size_t i = 0; i < 2 && i < text.size(); ++i)
        digits[i] = static_cast<char>(text[i] & 0xFF);
    return HexToByte(digits);
}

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
