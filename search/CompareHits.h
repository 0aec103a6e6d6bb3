#pragma once

#include "search/SearchHit.h"

#include <cstdint>

// True while the list's first column is "Vorkommen": the sort maps a column index to a field
// with it (field = column, or column + 1 without the count column).
extern bool g_bCountColumn;

constexpr int SORT_ASCENDING = 1;
constexpr int SORT_DESCENDING = -1;

// The sort parameter: the column index in the low 16 bits, the direction (+1 or -1) as a
// signed 16-bit value in the high 16 bits.
constexpr int32_t MakeSortParam(int direction, int column) {
    return static_cast<int32_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(direction))) << 16) |
        static_cast<uint16_t>(column));
}

// The field that the sort parameter's column stands for under g_bCountColumn.
int SortField(int32_t param);

// Negative when `a` belongs before `b` under the sort parameter, positive when after, 0 when
// they are equal by the sorted field. Names and directories compare byte by byte with only the
// ASCII letters folded; an invalid time equals every time.
int CompareHits(const SearchHit& a, const SearchHit& b, int32_t param);

// Byte-wise comparison with A-Z taken as a-z; negative, 0 or positive.
int CompareNoCase(const std::string& a, const std::string& b);
