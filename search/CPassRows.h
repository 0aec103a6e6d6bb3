#pragma once

#include "platform/CFileError.h"
#include "search/CContentPass.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CHitList;

// The rows of the result list while a content pass runs. A result names its file by the row the
// file had when the walk ended; rows are only removed (never reordered) until the pass ends, so
// the row of an index is the index less the removed rows before it, counted in a Fenwick tree
// over the indexes.
class CPassRows {
public:
    // What one batch of results changed. Rows are those before the removal.
    struct SChange {
        // The rows whose count changed, and those of them that learnt their size and time;
        // none when low > high.
        size_t nLow = SIZE_MAX;
        size_t nHigh = 0;
        size_t nStampedLow = SIZE_MAX;
        size_t nStampedHigh = 0;
        // Rows to remove, increasing: files without an occurrence, and files that could not be
        // read.
        std::vector<size_t> arGone;
        // The read errors to report; a file that has gone since the walk found it just leaves.
        std::vector<CFileError> arErrors;
    };

    // A pass over the `nRows` rows of the ended walk begins.
    void Begin(size_t nRows) { m_tree.assign(nRows, 0); }
    void End() { std::vector<uint32_t>().swap(m_tree); }

    // Writes the counts, sizes and times of the results into their rows and counts the rows
    // that are to go as removed: the caller removes them from the list.
    [[nodiscard]] SChange Apply(const std::vector<CContentPass::Result>& results, CHitList& hits);

private:
    [[nodiscard]] size_t RowOf(size_t index) const;
    void MarkRemoved(size_t index);

    std::vector<uint32_t> m_tree;
};
