#pragma once

#include "search/SearchHit.h"

constexpr int SORT_ASCENDING = 1;
constexpr int SORT_DESCENDING = -1;

// Negative when `a` belongs before `b` by the field (HIT_FIELD_...) in the direction
// (SORT_ASCENDING or SORT_DESCENDING), positive when after, 0 when they are equal by that
// field or the field is none of the list's. Names and directories compare byte by byte with
// only the ASCII letters folded; an invalid time equals every time.
int CompareHits(const SearchHit& a, const SearchHit& b, int field, int direction);
