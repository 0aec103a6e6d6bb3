#pragma once

#include <cstdint>
#include <vector>

// The first entry of an ascending list that is not below `value` (like std::lower_bound).
// Marks are usually spread fairly evenly over a file, so the search first guesses the place
// from the values at the ends and checks a small window around the guess; with millions of
// marks that touches a few cache lines instead of the twenty or so of a plain binary search.
// Unevenly spread lists fall back to the binary search after a few guesses, so the result is
// always exact and the cost never worse than logarithmic.
std::vector<int64_t>::const_iterator MarksLowerBound(const std::vector<int64_t>& marks,
                                                     int64_t value);
