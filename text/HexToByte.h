#pragma once

#include <string>

// The value of two hexadecimal digit characters, either case. Other characters give numbers
// outside 0..255; callers use the low 8 bits.
[[nodiscard]] int HexToByte(const char* p);
// The same for a hex cell's text; a text shorter than two characters counts the missing ones
// as the terminating zero.
[[nodiscard]] int HexToByte(const std::u32string& text);
