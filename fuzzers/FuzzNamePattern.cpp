#include "fuzzers/FuzzTargets.h"

#include "search/CSuchen.h"

#include <algorithm>

// A file name and a name pattern, separated by the first NUL byte. A name always matches
// itself, in any case of its ASCII letters.
int FuzzNamePattern(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view name = input.substr(0, nul);
    const std::string_view pattern = nul == std::string_view::npos ? "" : input.substr(nul + 1);
    (void)CSuchen::MatchName(name, pattern);

    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    FuzzCheck(CSuchen::MatchName(name, name), "a name does not match itself");
    FuzzCheck(CSuchen::MatchName(name, upper), "case of a name counts");
    return 0;
}
