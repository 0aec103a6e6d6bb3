/*
 * Maps the indexes of content-pass results to the current rows of the hit list while rows are
 * being removed, and applies each batch of results. RowOf subtracts from an index the number of
 * removed indexes before it, summed in a Fenwick tree; MarkRemoved adds one removal at an index.
 * Apply fills the rows that stay, then works out the rows of the leaving files before marking any
 * of them, so every row in an SChange is a row from before this batch's removals.
 */
#include "search/CPassRows.h"

#include "search/CHitList.h"

#include <algorithm>

size_t CPassRows::RowOf(size_t index) const {
    size_t removed = 0;
    // Each step clears the lowest set bit. For index 6 it adds m_tree[5] (indexes 4 and 5), then
    // m_tree[3] (indexes 0 to 3), giving the removals among indexes 0 to 5.
    for (size_t i = index; i > 0; i &= i - 1)
        removed += m_tree[i - 1];
    return index - removed;
}

void CPassRows::MarkRemoved(size_t index) {
    // Each step adds the lowest set bit. For index 2 it bumps m_tree[2], m_tree[3] and m_tree[7],
    // which are the nodes whose ranges cover index 2.
    for (size_t i = index + 1; i <= m_tree.size(); i += i & (~i + 1))
        ++m_tree[i - 1];
}

CPassRows::SChange CPassRows::Apply(const std::vector<CContentPass::Result>& results,
                                    CHitList& hits) {
    SChange change;
    std::vector<size_t> gone;
    for (const CContentPass::Result& result : results) {
        // A failed read and a file with no occurrence both leave the list. Only errors other than
        // a missing file are reported.
        if (result.error || result.count == 0) {
            if (result.error && result.error->Cause() != FileCause::fileNotFound)
                change.arErrors.push_back(*result.error);
            gone.push_back(result.index);
            continue;
        }
        const size_t row = RowOf(result.index);
        SearchHit& hit = hits.At(row);
        hit.count = result.count;
        // A negative size means the walk listed the file without stamps. The first result that has
        // a size fills it in and widens the stamped range.
        if (hit.size < 0 && result.size >= 0) {
            hit.size = result.size;
            SetHitModified(hit, result.modified);
            change.nStampedLow = std::min(change.nStampedLow, row);
            change.nStampedHigh = std::max(change.nStampedHigh, row);
        }
        change.nLow = std::min(change.nLow, row);
        change.nHigh = std::max(change.nHigh, row);
    }
    // The rows of this batch are all counted before any of its removals.
    std::sort(gone.begin(), gone.end());
    change.arGone.reserve(gone.size());
    for (const size_t index : gone)
        change.arGone.push_back(RowOf(index));
    // Marking only after every RowOf keeps the rows before this batch's removals. Marking inside
    // the loop above would shift each later row down by the removals before it.
    for (const size_t index : gone)
        MarkRemoved(index);
    return change;
}
