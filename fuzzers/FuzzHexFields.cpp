#include "fuzzers/FuzzTargets.h"

#include "doc/CPyxwellDoc.h"
#include "search/SearchPatternBytes.h"
#include "text/HexToByte.h"
#include "view/CEditHex.h"

namespace {

constexpr size_t HEX_FIELDS = 12;

} // namespace

// The first part (up to a NUL byte) is typed into a hex cell, key by key (bytes below 16 select
// and move the caret); the parts after it are the twelve hex byte fields of the search, each cut
// to the two characters a field holds.
int FuzzHexFields(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = SplitAtNul(data, size);

    CPyxwellDoc doc;
    CEditHex cell(0);
    cell.SetWindowText(U"00");
    for (const char key : parts.front()) {
        const auto c = static_cast<unsigned char>(key);
        if (c < 8) {
            cell.SetSel(c & 3, (c >> 1) & 3);
            continue;
        }
        if (c < 16) {
            const bool extend = (c & 1) != 0;
            if (c < 10)
                cell.MoveCaret(c == 8 ? -1 : 1, extend);
            else if (c < 12)
                cell.MoveWord(c == 10 ? 1 : -1, extend);
            else
                cell.MoveCaretTo(c - 13, extend);
            continue;
        }
        const bool digit = HexDigit(c) >= 0;
        FuzzCheck(cell.OnChar(c, doc) == (digit || c == ' '), "wrong keys taken");
        FuzzCheck(cell.GetWindowText().size() == 2, "a hex cell without two digits");
        const int value = HexToByte(cell.GetWindowText());
        FuzzCheck(value >= 0 && value <= 255, "a hex cell outside a byte");
    }

    std::vector<std::u32string> fields;
    for (size_t i = 1; i < parts.size() && fields.size() < HEX_FIELDS; ++i)
        fields.push_back(DecodeUtf8(parts[i]).substr(0, 2));
    const std::vector<unsigned char> bytes = HexFieldBytes(fields);
    size_t b = 0;
    for (const std::u32string& field : fields) {
        if (field.empty())
            continue;
        FuzzCheck(b < bytes.size(), "a field without its byte");
        const int high = field.size() == 2 ? HexDigit(field[0]) : 0;
        const int low = HexDigit(field.back());
        if (high >= 0 && low >= 0)
            FuzzCheck(bytes[b] == high * 16 + low, "wrong byte of a field");
        ++b;
    }
    FuzzCheck(b == bytes.size(), "bytes without their field");
    return 0;
}
