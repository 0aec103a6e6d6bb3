#pragma once

#include <array>
#include <cstdint>

constexpr int32_t CONTENT_PATTERN_MAX = 128;

// The content criterion of a search: the byte sequence searched for.
struct ContentPattern {
    // Only the first `length` bytes count.
    std::array<unsigned char, CONTENT_PATTERN_MAX> bytes{};
    // 0 means that there is no content criterion; values above CONTENT_PATTERN_MAX are taken
    // as CONTENT_PATTERN_MAX.
    int32_t length = 0;
    // False: ASCII letters match regardless of case; every other byte must be equal.
    bool exact = true;
};
