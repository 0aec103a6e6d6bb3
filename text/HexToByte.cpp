/*
 * Turns two hex digit characters into a byte value: 16 times the first digit plus the second.
 */
#include "text/HexToByte.h"

#include <cctype>

namespace {

// Upper-cases the character, then subtracts 55 from letters and 48 from the rest: 'f' gives 70 -
// 55 = 15, so "4F" gives 16*4 + 15 = 79.
int DigitValue(char c) {
    const auto upper = static_cast<signed char>(std::toupper(static_cast<unsigned char>(c)));
    return static_cast<signed char>(upper >= 'A' ? upper - 55 : upper - 48);
}

} // namespace

int HexToByte(const char* p) {
    return 16 * DigitValue(p[0]) + DigitValue(p[1]);
}

int HexToByte(const std::u32string& text) {
    char digits[3] = {0, 0, 0};
    for (size_t i = 0; i < 2 && i < text.size(); ++i)
        digits[i] = static_cast<char>(text[i] & 0xFF);
    return HexToByte(digits);
}
