#pragma once

#include "doc/SByteChange.h"
#include "platform/CFileExtents.h"
#include "task/ETaskOutcome.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CMarkCollector;
class CTaskContext;
class CPosixFile;

// Two files read side by side from their starts, block by block, and the runs of bytes in which
// they differ: where each run begins, how many bytes differ and how many runs there are, as far
// as the shorter file reaches. Memory stays the same whatever the files' size. Stretches that are
// holes in both files read as zeros in both and are passed over without reading them. The first
// file may carry unsaved changes, laid over its blocks, so that it is compared as it is shown.
class CFileCompare {
public:
    // Bytes read from each file at a time.
    static constexpr size_t BLOCK_SIZE = size_t{256} << 10;

    // At most `nRunLimit` run starts are kept; runs beyond are counted, and the starts dropped.
    explicit CFileCompare(size_t nRunLimit);
    ~CFileCompare();
    CFileCompare(const CFileCompare&) = delete;
    CFileCompare& operator=(const CFileCompare&) = delete;

    // Compares the first `lengthA` bytes of `a`, with `changes` (ascending, each position once,
    // all below lengthA) laid over them, with the first `lengthB` bytes of `b`, on a worker of a
    // task. Its progress counts the bytes of the common length dealt with; a stop ends the
    // comparison at its next block, and its results then say nothing. SourceChanged: a file
    // was written while it was read (its status before and after differ) or ended before its
    // length; which one tells FirstChanged. Read errors throw CFileError.
    ETaskOutcome Compare(const CPosixFile& a, int64_t lengthA,
                         const std::vector<SByteChange>& changes, const CPosixFile& b,
                         int64_t lengthB, CTaskContext& context);
    // After SourceChanged: whether the first file changed (else the second).
    [[nodiscard]] bool FirstChanged() const { return m_bFirstChanged; }

    // The differing bytes, counted in `buckets` equal stretches of the common length (the last
    // one taking the rest): a picture of where the files differ, for a strip beside the view.
    // Asked for before Compare; none by default.
    void SetMapBuckets(size_t buckets) { m_nBuckets = buckets; }

    [[nodiscard]] int64_t DifferentBytes() const { return m_nDifferent; }
    [[nodiscard]] int64_t Runs() const { return m_nRuns; }
    // The first position of every run, ascending; empty once there were more than the limit.
    [[nodiscard]] const std::vector<int64_t>& RunStarts() const { return m_arRunStarts; }
    [[nodiscard]] std::vector<int64_t> TakeRunStarts() { return std::move(m_arRunStarts); }
    [[nodiscard]] bool Overflowed() const { return m_bOverflow; }
    [[nodiscard]] const std::vector<int64_t>& Map() const { return m_arMap; }
    // The length both files have, which the map's buckets share out.
    [[nodiscard]] int64_t CommonLength() const { return m_nCommon; }
    // Bytes read from both files together: the holes skipped are not among them.
    [[nodiscard]] int64_t BytesRead() const { return m_nBytesRead; }

private:
    // The stretch of a file's data that holds `pos` or comes after it, kept in `extent` until
    // `pos` passes it; none before the common length: one that starts there.
    void Locate(CFileExtents& extents, int64_t pos, CFileExtents::SExtent& extent) const;

    // Finds the runs in one block of `n` bytes at `pos`.
    void CompareBlock(const unsigned char* a, const unsigned char* b, size_t n, int64_t pos);
    void AddRunStart(int64_t pos);
    void AddToMap(int64_t start, int64_t end);

    size_t m_nRunLimit;
    size_t m_nBuckets = 0;
    int64_t m_nCommon = 0;
    bool m_bInRun = false;
    int64_t m_nDifferent = 0;
    int64_t m_nRuns = 0;
    // The run starts while the comparison runs: as marks are collected, in runs of their own
    // memory, so that a list near the limit is never held twice.
    std::unique_ptr<CMarkCollector> m_pStarts;
    std::vector<int64_t> m_arRunStarts;
    bool m_bOverflow = false;
    std::vector<int64_t> m_arMap;
    int64_t m_nBytesRead = 0;
    bool m_bFirstChanged = false;
};
