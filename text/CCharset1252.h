#pragma once

#include <string>

// Windows-1252, the character set of the character pane and of typed characters. The five
// byte values that 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the Unicode
// characters of the same number, so that every byte has exactly one character and back.
class CCharset1252 {
public:
    // Returned by FromUnicode for a character that has no Windows-1252 byte.
    static constexpr int NO_BYTE = -1;

    [[nodiscard]] static char32_t ToUnicode(unsigned char b);
    // The byte of a character, or NO_BYTE.
    [[nodiscard]] static int FromUnicode(char32_t c);
    // What is drawn for a character of the pane. Control codes (C0, DEL and the C1 code points
    // of the undefined bytes) have no glyph in the view's font and are drawn as a white
    // vertical rectangle U+25AF, the box that a font shows for a character it cannot draw;
    // the soft hyphen, which text layout would hide and so shift every later column, is drawn
    // as the hyphen U+2010. Everything else is drawn as itself.
    [[nodiscard]] static char32_t ToGlyph(char32_t c);
    [[nodiscard]] static std::string ToUtf8(const std::u32string& text);
};
