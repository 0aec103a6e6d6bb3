#pragma once

#include <string>
#include <vector>

// What a paste puts into the file, from the clipboard's text: hex pairs in the hex pane,
// characters in the character pane. Anything that is not clean input is refused whole, with
// a message that names the first thing wrong.
class CPasteParser {
public:
    // Pairs of hexadecimal digits, either case, several pairs in a row allowed, each run
    // perhaps led by 0x; separated by white space and commas ("4D 5A", "4d5a", "0x4D, 0x5A").
    [[nodiscard]] static bool ParseHex(const std::u32string& text,
                                       std::vector<unsigned char>& bytes, std::string& error);
    // Every character as its Windows-1252 byte; a character without one is refused.
    [[nodiscard]] static bool ParseText(const std::u32string& text,
                                        std::vector<unsigned char>& bytes, std::string& error);
};
