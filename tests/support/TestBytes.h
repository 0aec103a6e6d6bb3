#pragma once

#include "search/ContentPattern.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Bytes and patterns the tests make up.

// `n` bytes from a generator seeded with `seed`: as random as a compressed file.
inline std::vector<unsigned char> RandomBytes(size_t n, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(n);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// `n` bytes of lines of text, with a tab and line ends of both kinds.
inline std::vector<unsigned char> TextBytes(size_t n) {
    const std::string_view line = "Der Inhalt einer Datei, Zeile um Zeile;\tmit Tabulator.\r\n";
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(line[i % line.size()]);
    return bytes;
}

// The indexes of the rows that are not 0.
inline std::vector<int> FlaggedRows(const std::vector<unsigned char>& rows) {
    std::vector<int> flagged;
    for (size_t y = 0; y < rows.size(); ++y)
        if (rows[y] != 0)
            flagged.push_back(static_cast<int>(y));
    return flagged;
}

// A content pattern of `bytes` (at most the pattern's capacity), exact or with case ignored.
inline ContentPattern PatternOf(std::string_view bytes, bool bExact = true) {
    ContentPattern p;
    std::copy(bytes.begin(), bytes.end(), p.bytes.begin());
    p.length = static_cast<int32_t>(bytes.size());
    p.exact = bExact;
    return p;
}
inline ContentPattern PatternOf(const std::vector<unsigned char>& bytes, bool bExact = true) {
    return PatternOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     bExact);
}
