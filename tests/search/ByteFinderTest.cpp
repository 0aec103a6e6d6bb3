#include "search/CByteFinder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
}

// A letter in the other case when asked to; every other byte as it is.
unsigned char OtherCase(unsigned char c, bool bSwap) {
    const bool bLetter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return bLetter && bSwap ? static_cast<unsigned char>(c ^ 0x20) : c;
}

std::vector<int64_t> Naive(const std::vector<unsigned char>& data, size_t from, size_t to,
                           const std::vector<unsigned char>& pattern, bool bExact) {
    std::vector<int64_t> found;
    for (size_t i = from; i < to; ++i) {
        size_t j = 0;
        while (j < pattern.size() &&
               (bExact ? data[i + j] == pattern[j] : Fold(data[i + j]) == Fold(pattern[j])))
            ++j;
        if (j == pattern.size())
            found.push_back(static_cast<int64_t>(i));
    }
    return found;
}

// Every vector width this processor has, on buffers that end exactly where the last start's
// bytes end (so that AddressSanitizer sees any read beyond), with probe bytes that are rare,
// common (the first probe alone is then given up) and everywhere, and an output that fills up
// and must be resumed.
TEST(ByteFinder, EveryVectorWidthFindsWhatTheNaiveLoopFinds) {
    const unsigned char alphabet[] = {'e', 'E', ' ', 'q', 'Q', '#', '@', '`', 0x00, 0xE4};
    std::mt19937_64 rng(77);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    using V = CByteFinder::Vectors;
    for (const V level : {V::None, V::Sse2, V::Avx2, V::Avx512}) {
        if (!CByteFinder::Supports(level))
            continue;
        for (int round = 0; round < 300; ++round) {
            const size_t nAlphabet = 1 + pick(sizeof alphabet);
            std::vector<unsigned char> pattern(round % 3 == 0 ? 1 + pick(3) : 1 + pick(128));
            for (auto& b : pattern)
                b = alphabet[pick(nAlphabet)];
            const bool bExact = pick(2) == 0;
            const size_t to = pick(5000);
            const size_t from = pick(to + 1);
            std::vector<unsigned char> data(to + pattern.size() - 1);
            for (auto& b : data)
                b = alphabet[pick(nAlphabet)];
            for (int i = 0; i < 10 && to > 0; ++i) {
                const size_t at = pick(to);
                for (size_t j = 0; j < pattern.size(); ++j)
                    data[at + j] = bExact ? pattern[j] : OtherCase(pattern[j], pick(2) == 0);
            }
            const std::vector<int64_t> expected = Naive(data, from, to, pattern, bExact);

            const CByteFinder finder(pattern.data(), pattern.size(), bExact, level);
            EXPECT_EQ(finder.Count(data.data(), from, to), expected.size())
                << "level " << static_cast<int>(level) << ", round " << round;
            std::vector<int64_t> found;
            std::vector<int64_t> out(64);
            for (size_t at = from; at < to;) {
                const size_t n = finder.Find(data.data(), at, to, 0, out.data(), out.size());
                found.insert(found.end(), out.begin(),
                             out.begin() + static_cast<std::ptrdiff_t>(n));
            }
            EXPECT_EQ(found, expected)
                << "level " << static_cast<int>(level) << ", round " << round;
        }
    }
}

} // namespace
