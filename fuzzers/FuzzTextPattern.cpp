#include "fuzzers/FuzzTargets.h"

#include "search/CByteFinder.h"
#include "search/SearchPatternBytes.h"

#include <algorithm>

namespace {

// Written out here on purpose: the finder folds with the shared helper, and an oracle that used
// it too could not catch a fault in it.
unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

// The search text (before the first NUL, UTF-8) becomes its Windows-1252 bytes, and the byte
// finder looks for them in the rest of the input; every way it has of scanning finds exactly
// what a plain comparison at every offset finds.
int FuzzTextPattern(const uint8_t* data, size_t size) {
    const auto* end = data + size;
    const auto* nul = std::find(data, end, 0);
    const std::u32string text =
        DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), nul - data));
    std::string pattern;
    if (!TextTo1252(text, pattern)) {
        FuzzCheck(pattern.size() < text.size(), "a refused text gave every byte");
        return 0;
    }
    FuzzCheck(pattern.size() == text.size(), "not one byte per character");
    if (pattern.empty() || pattern.size() > CByteFinder::MAX_LENGTH)
        return 0;

    const std::vector<unsigned char> hay(nul == end ? end : nul + 1, end);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const bool exact = (size & 1) == 0;
    std::vector<int64_t> expected;
    for (size_t at = 0; at + pattern.size() <= hay.size(); ++at) {
        bool match = true;
        for (size_t k = 0; k < pattern.size() && match; ++k)
            match = exact ? hay[at + k] == p[k] : FoldAscii(hay[at + k]) == FoldAscii(p[k]);
        if (match)
            expected.push_back(static_cast<int64_t>(at) + 1000);
    }
    if (hay.size() < pattern.size())
        return 0;
    const size_t starts = hay.size() - pattern.size() + 1;
    for (auto level : {CByteFinder::Vectors::None, CByteFinder::Vectors::Sse2,
                       CByteFinder::Vectors::Avx2, CByteFinder::Vectors::Avx512}) {
        if (!CByteFinder::Supports(level))
            continue;
        const CByteFinder finder(p, pattern.size(), exact, level);
        FuzzCheck(finder.Count(hay.data(), 0, starts) == expected.size(), "count differs");
        std::vector<int64_t> found;
        std::vector<int64_t> room(64);
        size_t from = 0;
        while (from < starts) {
            const size_t n = finder.Find(hay.data(), from, starts, 1000, room.data(), room.size());
            found.insert(found.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(n));
            if (n == 0 && from < starts)
                FuzzCheck(false, "no progress");
        }
        FuzzCheck(found == expected, "positions differ");
    }
    return 0;
}
