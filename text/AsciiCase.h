#pragma once

#include <cstddef>
#include <string_view>

// Case without regard to the character set: only the ASCII letters A-Z and a-z have a case
// here. Bytes of other letters (UTF-8 sequences, Windows-1252 umlauts) stay as they are, so
// that names and texts in any encoding compare the same way.

[[nodiscard]] constexpr bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A-Z as a-z; every other byte as it is.
[[nodiscard]] constexpr unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
}

[[nodiscard]] constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) !=
            FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Byte by byte with A-Z taken as a-z, a shorter text before a longer one it begins; negative,
// 0 or positive.
[[nodiscard]] constexpr int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0);
}
