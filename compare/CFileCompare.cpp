#include "compare/CFileCompare.h"

#include "doc/CMarkCollector.h"
#include "platform/CPosixFile.h"
#include "task/CTaskContext.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files' status is looked at again after this many bytes: a comparison of files written
// meanwhile ends soon instead of reading on for minutes.
constexpr int64_t STATUS_STEP = int64_t{64} << 20;
// Equal stretches inside a block that differs somewhere go by in steps of this size.
constexpr size_t EQUAL_STEP = 4096;
// Blocks are read to the start of a cache line: the allocator's large blocks begin 16 bytes past
// one, and the kernel took three to four times as long to copy the page cache there.
constexpr size_t CACHE_LINE = 64;
constexpr size_t BUFFER_SIZE = CFileCompare::BLOCK_SIZE + CACHE_LINE;
constexpr uint64_t ONES = 0x0101010101010101ULL;
constexpr uint64_t HIGHS = 0x8080808080808080ULL;

uint64_t Load(const unsigned char* p) {
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The index of the first byte in which two words loaded from memory differ; x is their xor,
// not 0.
size_t FirstSetByte(uint64_t x) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<size_t>(std::countr_zero(x)) / 8;
    else
        return static_cast<size_t>(std::countl_zero(x)) / 8;
}

// The first index from i on where a and b differ; n when they do not.
size_t FirstDifference(const unsigned char* a, const unsigned char* b, size_t i, size_t n) {
    while (i + EQUAL_STEP <= n && std::memcmp(a + i, b + i, EQUAL_STEP) == 0)
        i += EQUAL_STEP;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = Load(a + i) ^ Load(b + i);
        if (x != 0)
            return i + FirstSetByte(x);
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The first index from i on where a and b are equal; n when they are not.
size_t FirstEqual(const unsigned char* a, const unsigned char* b, size_t i, size_t n) {
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = Load(a + i) ^ Load(b + i);
        // Some byte of x is 0: the bytes are equal there.
        if (((x - ONES) & ~x & HIGHS) != 0)
            break;
    }
    while (i < n && a[i] != b[i])
        ++i;
    return i;
}

// Where a block goes in a buffer of BUFFER_SIZE bytes.
unsigned char* BlockPlace(unsigned char* buffer) {
    const auto address = reinterpret_cast<uintptr_t>(buffer);
    return buffer + (CACHE_LINE - address % CACHE_LINE) % CACHE_LINE;
}

// Whether a regular file is shorter now than `length`; a device keeps its length.
bool ShorterThan(const CPosixFile& file, int64_t length) {
    struct stat st {};
    return ::fstat(file.Fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < length;
}

// Whether a file was written since it had `status`, or ends before `length`.
bool Changed(const CPosixFile& file, const CPosixFile::SStatus& status, int64_t length) {
    return !(file.CurrentStatus() == status) || ShorterThan(file, length);
}

} // namespace

CFileCompare::CFileCompare(size_t nRunLimit) : m_nRunLimit(nRunLimit) {}

CFileCompare::~CFileCompare() = default;

void CFileCompare::Locate(CFileExtents& extents, int64_t pos, CFileExtents::SExtent& extent) const {
    if (pos < extent.nEnd)
        return;
    if (!extents.DataFrom(pos, extent))
        extent = {m_nCommon, m_nCommon};
}

void CFileCompare::AddRunStart(int64_t pos) {
    ++m_nRuns;
    // After an overflow the collector ignores them: they are only counted.
    m_pStarts->Append(&pos, 1);
}

void CFileCompare::AddToMap(int64_t start, int64_t end) {
    if (m_arMap.empty())
        return;
    const auto buckets = static_cast<int64_t>(m_arMap.size());
    const int64_t width = std::max<int64_t>(1, m_nCommon / buckets);
    while (start < end) {
        const int64_t bucket = std::min(start / width, buckets - 1);
        const int64_t bucketEnd = bucket == buckets - 1 ? end : (bucket + 1) * width;
        const int64_t stop = std::min(end, bucketEnd);
        m_arMap[static_cast<size_t>(bucket)] += stop - start;
        start = stop;
    }
}

void CFileCompare::CompareBlock(const unsigned char* a, const unsigned char* b, size_t n,
                                int64_t pos) {
    if (!m_bInRun && std::memcmp(a, b, n) == 0)
        return;
    size_t i = 0;
    while (i < n) {
        if (!m_bInRun) {
            i = FirstDifference(a, b, i, n);
            if (i == n)
                break;
            m_bInRun = true;
            AddRunStart(pos + static_cast<int64_t>(i));
        }
        const size_t j = FirstEqual(a, b, i, n);
        m_nDifferent += static_cast<int64_t>(j - i);
        AddToMap(pos + static_cast<int64_t>(i), pos + static_cast<int64_t>(j));
        i = j;
        if (i < n)
            m_bInRun = false;
    }
}

ETaskOutcome CFileCompare::Compare(const CPosixFile& a, int64_t lengthA,
                                   const std::vector<SByteChange>& changes, const CPosixFile& b,
                                   int64_t lengthB, CTaskContext& context) {
    const CPosixFile::SStatus statusA = a.CurrentStatus();
    const CPosixFile::SStatus statusB = b.CurrentStatus();
    m_nCommon = std::max<int64_t>(0, std::min(lengthA, lengthB));
    m_bInRun = false;
    m_nDifferent = 0;
    m_nRuns = 0;
    m_arRunStarts.clear();
    m_bOverflow = false;
    m_bFirstChanged = false;
    m_pStarts = std::make_unique<CMarkCollector>(m_nRunLimit);
    m_nBytesRead = 0;
    m_arMap.assign(m_nCommon > 0 ? m_nBuckets : 0, 0);
    context.SetTotal(m_nCommon);
    context.SetDone(0);
    // Either file, written while it is read, leaves runs that hold for neither state of it.
    const auto changed = [&] {
        m_bFirstChanged = Changed(a, statusA, m_nCommon);
        return m_bFirstChanged || Changed(b, statusB, m_nCommon);
    };
    // Both are read once from start to end: the kernel may read ahead as far as it likes.
    ::posix_fadvise(a.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(b.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<unsigned char> storeA(BUFFER_SIZE);
    std::vector<unsigned char> storeB(BUFFER_SIZE);
    unsigned char* bufA = BlockPlace(storeA.data());
    unsigned char* bufB = BlockPlace(storeB.data());
    CFileExtents extentsA(a.Fd(), 0, m_nCommon);
    CFileExtents extentsB(b.Fd(), 0, m_nCommon);
    CFileExtents::SExtent extentA;
    CFileExtents::SExtent extentB;
    auto change = changes.begin();
    int64_t pos = 0;
    int64_t nextLook = STATUS_STEP;
    while (pos < m_nCommon) {
        if (context.StopRequested())
            return ETaskOutcome::Stopped;
        if (pos >= nextLook) {
            // Counted from pos: near the largest position pos + STATUS_STEP would not fit.
            nextLook = pos + std::min(STATUS_STEP, INT64_MAX - pos);
            if (changed())
                return ETaskOutcome::SourceChanged;
        }
        Locate(extentsA, pos, extentA);
        Locate(extentsB, pos, extentB);
        while (change != changes.end() && change->pos < pos)
            ++change;
        const bool dataA = pos >= extentA.nStart;
        const bool dataB = pos >= extentB.nStart;
        // Counted from pos: near the largest position pos + BLOCK_SIZE would not fit.
        int64_t end = pos + std::min(m_nCommon - pos, static_cast<int64_t>(BLOCK_SIZE));
        if (!dataA && !dataB) {
            // Zeros in both as far as the nearer data; equal unless a change lies there.
            const int64_t holeEnd = std::min(extentA.nStart, extentB.nStart);
            const int64_t next = change == changes.end() ? m_nCommon : change->pos;
            if (next > pos) {
                m_bInRun = false;
                pos = std::min(next, holeEnd);
                context.SetDone(pos);
                continue;
            }
            end = std::min(end, holeEnd);
        } else {
            // Up to where both are in a hole again, so that it is passed over.
            end = std::min(end, std::max(dataA ? extentA.nEnd : pos, dataB ? extentB.nEnd : pos));
        }
        const auto n = static_cast<size_t>(end - pos);
        if (a.ReadAt(bufA, n, pos) != n || b.ReadAt(bufB, n, pos) != n) {
            changed();
            return ETaskOutcome::SourceChanged;
        }
        m_nBytesRead += 2 * static_cast<int64_t>(n);
        for (; change != changes.end() && change->pos < end; ++change)
            bufA[static_cast<size_t>(change->pos - pos)] = change->value;
        CompareBlock(bufA, bufB, n, pos);
        pos = end;
        context.SetDone(pos);
    }
    if (context.StopRequested())
        return ETaskOutcome::Stopped;
    // A file that shrank has its lost end taken for a hole above: its status tells.
    if (changed())
        return ETaskOutcome::SourceChanged;
    m_arRunStarts = m_pStarts->TakePositions();
    m_bOverflow = m_pStarts->Overflowed();
    m_pStarts.reset();
    return ETaskOutcome::Done;
}
