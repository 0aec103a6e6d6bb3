#pragma once

#include <cstdint>
#include <string>

// A number as German texts write it: the thousands set apart by points ("1.048.576"), a
// minus sign before a negative one. Every message and status text spells its numbers so.
[[nodiscard]] std::string GroupedNumber(int64_t value);
