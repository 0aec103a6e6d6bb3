#include "overview/COverviewRows.h"

#include <algorithm>

namespace {

__extension__ typedef __int128 Int128;

// ceil(a / b) for a >= 0, b > 0.
Int128 CeilDiv(Int128 a, Int128 b) {
    return (a + b - 1) / b;
}

} // namespace

COverviewRows::COverviewRows(int64_t nLength, int nRows) {
    if (nLength > 0 && nRows > 0) {
        m_nLength = nLength;
        m_nRows = nRows;
    }
}

int64_t COverviewRows::RowStart(int y) const {
    return static_cast<int64_t>(static_cast<Int128>(y) * m_nLength / m_nRows);
}

int64_t COverviewRows::RowEnd(int y) const {
    const int64_t start = RowStart(y);
    const int64_t next = y + 1 >= m_nRows ? m_nLength : RowStart(y + 1);
    // In a file shorter than the strip neighbouring rows share a byte.
    return std::max(next, start + 1);
}

int COverviewRows::FirstRowOf(int64_t pos) const {
    // Rows partition the file: one row per byte. Otherwise the first row whose start is pos.
    if (m_nLength >= m_nRows)
        return LastRowOf(pos);
    return static_cast<int>(CeilDiv(static_cast<Int128>(pos) * m_nRows, m_nLength));
}

int COverviewRows::LastRowOf(int64_t pos) const {
    // The last row y with RowStart(y) <= pos: y * length / rows < pos + 1.
    return static_cast<int>(CeilDiv((static_cast<Int128>(pos) + 1) * m_nRows, m_nLength) - 1);
}

std::vector<unsigned char> COverviewRows::RowsHolding(const std::vector<int64_t>& positions) const {
    std::vector<unsigned char> rows(static_cast<size_t>(m_nRows), 0);
    // A search per row rather than a mapping per position: the cost follows the strip's
    // height, not the number of positions.
    auto it = std::lower_bound(positions.begin(), positions.end(), int64_t{0});
    for (int y = 0; y < m_nRows && it != positions.end(); ++y) {
        const int64_t end = RowEnd(y);
        it = std::lower_bound(it, positions.end(), RowStart(y));
        if (it != positions.end() && *it < end)
            rows[static_cast<size_t>(y)] = 1;
    }
    return rows;
}

std::vector<unsigned char>
COverviewRows::RowsCovering(const std::vector<SByteRange>& ranges) const {
    std::vector<unsigned char> rows(static_cast<size_t>(m_nRows), 0);
    for (const SByteRange& range : ranges) {
        const int64_t start = std::max<int64_t>(range.nStart, 0);
        // Formed in 128 bits: a length may reach past the largest position.
        const auto end = static_cast<int64_t>(
            std::min<Int128>(static_cast<Int128>(range.nStart) + range.nLength, m_nLength));
        if (start >= end)
            continue;
        std::fill(rows.begin() + FirstRowOf(start), rows.begin() + LastRowOf(end - 1) + 1, 1);
    }
    return rows;
}
