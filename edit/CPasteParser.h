#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a paste puts into the file, from the clipboard's text: every form that "Kopieren" and
// "Kopieren als" write reads back to the same bytes. Anything that is not clean input is
// refused whole, with a message that names the first thing wrong; so is text that holds more
// than `limit` bytes, however it is spaced.
class CPasteParser {
public:
    // Hex bytes in one of three forms, told apart by their first character:
    // - pairs of hexadecimal digits, either case, several pairs in a row allowed, each run
    //   perhaps led by 0x, separated by white space and commas ("4D 5A", "4d5a", "0x4D, 0x5A");
    // - a C array: "{", the bytes as 0x with one or two digits or decimal 0 to 255, separated
    //   by commas, a comma after the last allowed, "}" and perhaps ";";
    // - Python bytes: b'…' or b"…", several in a row and all perhaps in parentheses, with
    //   \xHH, the other escapes of Python and printable ASCII characters.
    [[nodiscard]] static bool ParseHex(const std::u32string& text, size_t limit,
                                       std::vector<unsigned char>& bytes, std::string& error);
    // Every character as its Windows-1252 byte; a character without one is refused.
    [[nodiscard]] static bool ParseText(const std::u32string& text, size_t limit,
                                        std::vector<unsigned char>& bytes, std::string& error);
    // The refusal of a text that holds more than `limit` bytes.
    [[nodiscard]] static std::string TooMuchText(size_t limit);
    // Base64 with its padding, white space and line breaks anywhere.
    [[nodiscard]] static bool ParseBase64(const std::u32string& text, size_t limit,
                                          std::vector<unsigned char>& bytes, std::string& error);
};
