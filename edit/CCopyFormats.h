#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The texts that "Kopieren" and "Kopieren als" put on the clipboard, in UTF-8. Base64 is made
// by the window part, which has Qt's coder at hand.
class CCopyFormats {
public:
    enum class EFormat {
        // "4D 5A 90 00": what the hex pane shows, a space between the bytes.
        Hex,
        // The characters the character pane shows: '.' for 00 and the white-space bytes, the
        // box for a control code, every other byte as its Windows-1252 character.
        Text,
        // "{ 0x4D, 0x5A }", for a C or C++ source; more than BYTES_PER_LINE bytes go on lines
        // of their own between the braces, BYTES_PER_LINE a line.
        CArray,
        // "b'\x4d\x5a'", for a Python source; more than BYTES_PER_LINE bytes as one literal
        // a line, joined inside parentheses.
        Python,
    };

    static constexpr size_t BYTES_PER_LINE = 16;

    [[nodiscard]] static std::string Format(EFormat format,
                                            const std::vector<unsigned char>& bytes);
};
