#include "doc/MarkSearch.h"

#include <algorithm>

namespace {

constexpr size_t WINDOW = 16;      // entries on each side of a guess
constexpr size_t SMALL_RANGE = 64; // below this the binary search is as cheap
constexpr int GUESSES = 3;

} // namespace

std::vector<int64_t>::const_iterator MarksLowerBound(const std::vector<int64_t>& marks,
                                                     int64_t value) {
    // Invariant: every entry before lo is below value, every entry from hi on is not.
    size_t lo = 0;
    size_t hi = marks.size();
    for (int round = 0; round < GUESSES && hi - lo > SMALL_RANGE; ++round) {
        const int64_t first = marks[lo];
        const int64_t last = marks[hi - 1];
        if (value <= first)
            return marks.begin() + static_cast<std::ptrdiff_t>(lo);
        if (last < value)
            return marks.begin() + static_cast<std::ptrdiff_t>(hi);
        // first < value <= last, so the span is positive; long double keeps the arithmetic
        // free of overflow across the whole 64-bit range.
        const long double fraction =
            (static_cast<long double>(value) - first) / (static_cast<long double>(last) - first);
        const auto guess =
            lo + static_cast<size_t>(fraction * static_cast<long double>(hi - 1 - lo));
        const size_t below = guess > lo + WINDOW ? guess - WINDOW : lo;
        if (marks[below] < value)
            lo = below + 1;
        else
            hi = below;
        const size_t above = std::min(guess + WINDOW, hi - 1);
        if (lo < hi && above >= lo) {
            if (marks[above] < value)
                lo = above + 1;
            else
                hi = above;
        }
    }
    return std::lower_bound(marks.begin() + static_cast<std::ptrdiff_t>(lo),
                            marks.begin() + static_cast<std::ptrdiff_t>(hi), value);
}
