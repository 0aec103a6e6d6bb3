/*
 * Maps between Windows-1252 bytes and Unicode in both directions through one 32-entry table for
 * 0x80 to 0x9F; every other byte stands for the code point of its own number. ToGlyph chooses what
 * the pane draws for a character. ToUtf8 encodes a UTF-32 text for the platform's strings.
 */
#include "text/CCharset1252.h"

#include <array>

namespace {

constexpr char32_t GLYPH_CONTROL = U'\u25AF';
constexpr char32_t GLYPH_SOFT_HYPHEN = U'\u2010';

// 0x80 to 0x9F; the undefined bytes map to the C1 code point of the same number.
constexpr std::array<char32_t, 32> HIGH_CONTROLS = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char32_t CCharset1252::ToUnicode(unsigned char b) {
    // Only 0x80 to 0x9F differ from Latin-1; 0x00 to 0x7F and 0xA0 to 0xFF are their own code
    // points.
    if (b >= 0x80 && b < 0xA0)
        return HIGH_CONTROLS[b - 0x80];
    return b;
}

int CCharset1252::FromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // A linear search of the 32 entries: a match at index i gives byte 0x80 + i, so ToUnicode of
    // the result gives c back.
    for (size_t i = 0; i < HIGH_CONTROLS.size(); ++i) {
        if (HIGH_CONTROLS[i] == c)
            return static_cast<int>(0x80 + i);
    }
    return NO_BYTE;
}

char32_t CCharset1252::ToGlyph(char32_t c) {
    // C0 below 0x20, DEL, and 0x80 to 0x9F; the last range includes the C1 code points that
    // ToUnicode returns for the undefined bytes.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return GLYPH_CONTROL;
    if (c == 0xAD)
        return GLYPH_SOFT_HYPHEN;
    return c;
}

std::string CCharset1252::ToUtf8(const std::u32string& text) {
    std::string out;
    // One byte per character, the exact size for an all-ASCII text.
    out.reserve(text.size());
    for (const char32_t c : text) {
        // UTF-8 takes one byte below 0x80, two below 0x800, three below 0x10000 and four above;
        // U+00E4 gives 0xC3 0xA4.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
