#pragma once

#include "search/SearchHit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The rows of the result list: each row owns its record. The walk hands over each file once.
class CHitList {
public:
    CHitList();
    ~CHitList();
    CHitList(const CHitList&) = delete;
    CHitList& operator=(const CHitList&) = delete;

    // Appends the hit as the last row.
    SearchHit* Add(SearchHit hit);
    [[nodiscard]] size_t Size() const { return m_rows.size(); }
    [[nodiscard]] bool Empty() const { return m_rows.empty(); }
    [[nodiscard]] SearchHit& At(size_t row) { return *m_rows[row]; }
    [[nodiscard]] const SearchHit& At(size_t row) const { return *m_rows[row]; }

    // Removes the rows given in increasing order and frees their records, in one pass over
    // the list.
    void RemoveRows(const std::vector<size_t>& rows);
    // Frees every row.
    void Clear();
    // Rows without a size (a stopped content pass did not reach them) get the size and time of
    // their file, as the walk would have found them; nFirst is the first of them, Size() when
    // there is none. Answers the rows whose file is empty or gone, increasing, for removal.
    [[nodiscard]] std::vector<size_t> StampUnscanned(size_t& nFirst);
    // Sorts the rows by CompareHits with the field and direction; rows that compare equal
    // keep their order. A row with an invalid time equals every other by time; such rows are put
    // behind the valid ones so that the order stays consistent. Answers the former index of each
    // row.
    std::vector<uint32_t> Sort(int field, int direction);

private:
    std::vector<std::unique_ptr<SearchHit>> m_rows;
};
