#pragma once

#include "doc/SByteRange.h"

#include <cstdint>
#include <vector>

// The rows of the overview strip and the bytes each stands for: top to bottom the whole file,
// row y from RowStart(y) up to RowEnd(y). A file at least as long as the strip is high is cut
// into rows of equal length but for one byte, which together hold every byte once. A shorter
// file gives each byte one or more neighbouring rows. The products of positions and rows are
// formed in 128 bits: the mapping holds for every length up to 2^63 - 1.
class COverviewRows {
public:
    COverviewRows() = default;
    // An empty file or a strip without rows has no rows to map.
    COverviewRows(int64_t nLength, int nRows);

    [[nodiscard]] int64_t Length() const { return m_nLength; }
    [[nodiscard]] int Rows() const { return m_nRows; }
    [[nodiscard]] bool IsEmpty() const { return m_nRows == 0; }

    // The first byte of row y (0 <= y < Rows()): where a click on it goes.
    [[nodiscard]] int64_t RowStart(int y) const;
    // One past the last byte of row y; every row holds at least one byte.
    [[nodiscard]] int64_t RowEnd(int y) const;
    // The first and the last row that hold byte `pos` (0 <= pos < Length()).
    [[nodiscard]] int FirstRowOf(int64_t pos) const;
    [[nodiscard]] int LastRowOf(int64_t pos) const;

    // One flag per row: whether one of `positions` (ascending) lies in it. Positions outside
    // the file are passed over.
    [[nodiscard]] std::vector<unsigned char>
    RowsHolding(const std::vector<int64_t>& positions) const;
    // One flag per row: whether a byte of one of `ranges` (in any order) lies in it. The parts
    // of ranges outside the file are passed over.
    [[nodiscard]] std::vector<unsigned char>
    RowsCovering(const std::vector<SByteRange>& ranges) const;

private:
    int64_t m_nLength = 0;
    int m_nRows = 0;
};
