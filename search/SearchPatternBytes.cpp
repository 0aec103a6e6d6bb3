/*
 * Turns the hex byte fields and a typed text into the bytes of a search pattern: the hex fields
 * through HexToByte, the text through the CCharset1252 table.
 */
#include "search/SearchPatternBytes.h"

#include "text/CCharset1252.h"
#include "text/HexToByte.h"

std::vector<unsigned char> HexFieldBytes(const std::vector<std::u32string>& fields) {
    std::vector<unsigned char> bytes;
    for (const std::u32string& field : fields) {
        if (field.empty())
            continue;
        // A single digit gets a leading zero, so "7" is read as "07". Each character is then cut
        // to its low 8 bits to form the pair.
        const std::u32string digits = field.size() == 1 ? U"0" + field : field;
        const char pair[] = {static_cast<char>(digits[0] & 0xFF),
                             static_cast<char>(digits[1] & 0xFF), '\0'};
        bytes.push_back(static_cast<unsigned char>(HexToByte(pair) & 0xFF));
    }
    return bytes;
}

bool TextTo1252(const std::u32string& text, std::string& bytes) {
    // Cleared first. On a character without a byte, the answer is false and the bytes before it
    // stay in place.
    bytes.clear();
    for (const char32_t c : text) {
        const int b = CCharset1252::FromUnicode(c);
        if (b == CCharset1252::NO_BYTE)
            return false;
        bytes.push_back(static_cast<char>(b));
    }
    return true;
}
