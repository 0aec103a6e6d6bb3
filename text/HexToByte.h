#pragma once

#include <string>

// The value of two hexadecimal digit characters, either case. Other characters give numbers
// outside 0..255; callers use the low 8 bits.
[[nodiscard]] int HexToByte(const char* p);
// The same for a hex cell's text; a text shorter than two characters counts the missing ones
// as the terminating zero.
[[nodiscard]] int HexToByte(const std::u32string& text);
// The value of one hexadecimal digit, either case; -1 for any other character.
[[nodiscard]] constexpr int HexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    return -1;
}
