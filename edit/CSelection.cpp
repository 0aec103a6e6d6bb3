/*
 * Binary search over ascending marks: marks 5, 5, 9 and pos 7 give the range [5, 9).
 */
#include "edit/CSelection.h"

#include <algorithm>

bool CSelection::BetweenMarks(const std::vector<int64_t>& marks, int64_t pos, CSelection& out) {
    const auto after = std::upper_bound(marks.begin(), marks.end(), pos);
    if (after == marks.begin() || after == marks.end())
        return false;
    out = {*(after - 1), *after};
    return true;
}
