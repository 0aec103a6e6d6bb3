#include "search/CContentScanner.h"

#include "platform/CFileExtents.h"
#include "platform/COwnedFd.h"
#include "search/CMappedWindow.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A read takes several blocks (READ_SIZE), so that the kernel is asked less often. Reads always
// end where a block ends, so only the pattern's length less one byte is carried over.
constexpr int64_t READ_SIZE = CContentScanner::READ_SIZE;
constexpr int64_t CARRY_ROOM = 128;
constexpr size_t POSITION_BATCH = 1024;

// The read buffer of the scans on this thread, kept from file to file: a fresh one per file
// would cost an allocation and, for a large one, fresh pages from the kernel each time. The
// carried-over bytes go just before a 64-byte boundary, so that every read lands on one: the
// kernel copies faster to an aligned destination. Answers the start of the carry room.
unsigned char* ThreadBuffer() {
    thread_local std::unique_ptr<unsigned char[]> buffer;
    if (!buffer)
        buffer = std::make_unique_for_overwrite<unsigned char[]>(
            static_cast<size_t>(READ_SIZE + CARRY_ROOM + 64));
    return buffer.get() + (64 - reinterpret_cast<uintptr_t>(buffer.get()) % 64);
}

// The holes of a sparse file, found as the scan moves on. A hole reads as zeros, so a stretch
// of starts whose bytes all lie in one can be decided without reading it. A file system that
// knows no holes answers "data" everywhere.
class HoleMap {
public:
    HoleMap(int fd, int64_t fileLength) : m_extents(fd, 0, fileLength), m_fileLength(fileLength) {}

    // Whether [from, to) lies wholly inside a hole and inside the file.
    bool IsHole(int64_t from, int64_t to) {
        if (from < m_knownFrom || from >= m_knownTo)
            Query(from);
        return m_bHole && to <= m_knownTo;
    }

private:
    void Query(int64_t at) {
        m_knownFrom = at;
        CFileExtents::SExtent data;
        if (!m_extents.DataFrom(at, data)) {
            // No data from here to the end of the file.
            m_bHole = at < m_fileLength;
            m_knownTo = m_bHole ? m_fileLength : INT64_MAX;
            return;
        }
        m_bHole = data.nStart > at;
        m_knownTo = m_bHole ? data.nStart : data.nEnd;
    }

    CFileExtents m_extents;
    int64_t m_fileLength;
    int64_t m_knownFrom = 0;
    int64_t m_knownTo = 0;
    bool m_bHole = false;
};

std::string PathOf(std::string_view directory, const char* name) {
    std::string path(directory);
    path += name;
    return path;
}

// Whether the file still holds every byte before `to`. Bytes of the page in which a file now
// ends read as zeros through a mapping instead of faulting: what was found there may not be in
// the file. Only a pattern with a zero byte can be found there.
bool StillReaches(int fd, int64_t to) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_size >= to;
}

// Examines the starts [begin, end) of a block that lies wholly inside the mapped window and
// hands what it finds to the sink as the read path would. Answers false when the mapping could
// not be read or the file shrank below what was found (checked when `bZeroInPattern`);
// `resumeAt` then says where the examination must go on: the sink has nothing from there on,
// and everything before.
bool ExamineMapped(CMappedWindow& window, const CByteFinder& finder, bool bZeroInPattern, int fd,
                   int64_t begin, int64_t end, int64_t need, IPositionSink& sink,
                   std::array<int64_t, POSITION_BATCH>& batch, int64_t& resumeAt) {
    const unsigned char* const data = window.Data();
    const int64_t base = window.Offset();
    auto from = static_cast<size_t>(begin - base);
    const auto to = static_cast<size_t>(end - base);
    if (sink.NeedsPositions()) {
        while (from < to) {
            resumeAt = base + from;
            size_t n = 0;
            if (!window.Read(
                    [&] { n = finder.Find(data, from, to, base, batch.data(), batch.size()); }) ||
                (n > 0 && bZeroInPattern &&
                 !StillReaches(fd, batch[n - 1] + static_cast<int64_t>(finder.Length()))))
                return false;
            if (n > 0)
                sink.Append(batch.data(), n);
        }
        return true;
    }
    resumeAt = begin;
    uint64_t n = 0;
    if (!window.Read([&] { n = finder.Count(data, from, to); }) ||
        (n > 0 && bZeroInPattern && !StillReaches(fd, need)))
        return false;
    if (n > 0)
        sink.Append(nullptr, n);
    return true;
}

} // namespace

// The scan behaves as if it read blocks of SCAN_BLOCK_SIZE bytes, each beginning length + 1
// bytes before the end of the previous one, and looked for the pattern at every offset of
// each block, keeping a position only when it lies beyond the last one kept. Those blocks
// together cover every start position exactly once apart from the re-examined overlap, so the
// result is simply every occurrence in the file. What the block structure still decides is
// where a stop takes effect and how far a read error lets the scan get; both are kept:
// segment k below is the set of start positions that block k adds, the stop state is read
// before each segment, and a segment is examined only when all the bytes of its block could
// be read.
CContentScanner::CContentScanner(const ContentPattern& pattern, CReadingWay::Policy policy,
                                 CReadingWay::ClockFn clock)
    : m_nLength(std::clamp<int64_t>(pattern.length, 0, CONTENT_PATTERN_MAX)), m_policy(policy),
      m_clock(clock ? std::move(clock) : CReadingWay::ClockFn(&CReadingWay::ThreadTime)),
      m_bAllZero(std::all_of(pattern.bytes.begin(), pattern.bytes.begin() + m_nLength,
                             [](unsigned char b) { return b == 0; })),
      m_bAnyZero(std::any_of(pattern.bytes.begin(), pattern.bytes.begin() + m_nLength,
                             [](unsigned char b) { return b == 0; })),
      m_finder(pattern.bytes.data(), static_cast<size_t>(std::max<int64_t>(m_nLength, 1)),
               pattern.exact) {}

COwnedFd CContentScanner::Open(int dirFd, std::string_view directory, const char* name,
                               struct stat& st, std::optional<CFileError>& error) const {
    // Opened without blocking, so that a FIFO cannot hang the open; a regular file or a block
    // device reads the same either way.
    int fd;
    do {
        fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error.emplace(CFileError::CauseFromErrno(errno), PathOf(directory, name));
        return COwnedFd();
    }
    COwnedFd file(fd);
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) ||
        S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) {
        // A character device can block a read for ever (a terminal) or never end (/dev/zero),
        // and a stop request could not end such a read.
        error.emplace(FileCause::accessDenied, PathOf(directory, name));
        return COwnedFd();
    }
    return file;
}

int64_t CContentScanner::BlockStep() const {
    return m_nLength == 0 ? 0 : SCAN_BLOCK_SIZE - m_nLength - 1;
}

int64_t CContentScanner::SegmentBegin(int64_t k) const {
    return k == 0 ? 0 : k * BlockStep() + 2;
}

bool CContentScanner::Scan(int dirFd, std::string_view directory, const char* name,
                           const std::atomic<int>& state, IPositionSink& sink,
                           std::optional<CFileError>& error, const OpenedFn& fnOpened) const {
    error.reset();
    if (m_nLength == 0)
        return true;
    struct stat st {};
    const COwnedFd file = Open(dirFd, directory, name, st, error);
    if (file.Get() < 0)
        return false;
    if (fnOpened && !fnOpened(st))
        return true;
    return ScanBlocks(file.Get(), st, 0, INT64_MAX, directory, name, state, sink, error);
}

bool CContentScanner::ScanBlocks(int fd, const struct stat& st, int64_t firstBlock,
                                 int64_t endBlock, std::string_view directory, const char* name,
                                 const std::atomic<int>& state, IPositionSink& sink,
                                 std::optional<CFileError>& error,
                                 CReadingWay::Shared* pShared) const {
    const int64_t length = m_nLength;
    if (length == 0)
        return true;
    const bool bRegular = S_ISREG(st.st_mode);
    const int64_t fileLength = st.st_size;
    const bool bSparse = bRegular && st.st_blocks * 512 < fileLength;
    HoleMap holes(fd, fileLength);
    const bool bPositions = sink.NeedsPositions();
    // Left unset: it is only read where a search has just written it, and clearing 8 KiB
    // would cost a small file more than its scan.
    std::array<int64_t, POSITION_BATCH> batch;

    // Block k starts at k * step and ends at k * step + SCAN_BLOCK_SIZE; the start positions
    // that it adds are [segmentBegin(k), segmentBegin(k + 1)).
    const int64_t step = BlockStep();
    auto blockEnd = [&](int64_t k) { return k * step + SCAN_BLOCK_SIZE; };
    auto segmentBegin = [&](int64_t k) { return SegmentBegin(k); };

    const int64_t capacity = std::clamp<int64_t>(fileLength + 1, SCAN_BLOCK_SIZE, READ_SIZE);
    if (fileLength > capacity)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    unsigned char* const area = ThreadBuffer();
    unsigned char* data = area + CARRY_ROOM; // holds the file from position base on
    int64_t base = segmentBegin(firstBlock);
    int64_t have = 0; // bytes at data
    bool bEof = false;
    int nReadError = 0; // errno of a read that failed at base + have
    CMappedWindow window(fd);
    // Whether mappings can be read safely is asked only when one is wanted: it costs a system
    // call, which a small file would pay for nothing.
    bool bMappable = bRegular && !bSparse && m_policy != CReadingWay::Policy::Read;
    CReadingWay way(m_policy, fileLength, m_clock, pShared);

    for (int64_t k = firstBlock; k < endBlock; ++k) {
        if (state.load(std::memory_order_acquire) == SEARCH_STOPPING || sink.Stopped())
            return true;
        const int64_t begin = segmentBegin(k);
        const int64_t end = segmentBegin(k + 1);
        const int64_t need = blockEnd(k);

        if (bSparse && holes.IsHole(begin, need)) {
            sink.Scanned(end);
            // Only a pattern of zeros occurs in a hole, and then at every start.
            if (!m_bAllZero)
                continue;
            if (!bPositions) {
                sink.Append(nullptr, static_cast<size_t>(end - begin));
                continue;
            }
            for (int64_t at = begin; at < end;) {
                size_t n = 0;
                for (; n < batch.size() && at < end; ++n)
                    batch[n] = at++;
                sink.Append(batch.data(), n);
            }
            continue;
        }

        // Where the examination of this segment begins: after a read of the mapping faulted,
        // past what the sink already has of it.
        int64_t examineFrom = begin;
        const bool bBuffered = base + have >= need || bEof || nReadError != 0;
        if (bMappable && need <= fileLength && !bBuffered && !window.Covers(begin, need)) {
            // A new stretch begins: read or mapped, as the measurements say.
            if (way.Next(begin) == CReadingWay::Way::Map) {
                // The window ends where a block ends, so that the next one overlaps it by no
                // more than a block's overlap and a page.
                const int64_t limit = std::min(way.MapEnd(), fileLength);
                if (limit - begin >= SCAN_BLOCK_SIZE)
                    bMappable = CMappedWindow::Usable() &&
                                window.Map(begin, blockEnd((limit - SCAN_BLOCK_SIZE) / step));
            } else {
                window.Unmap();
            }
        }
        if (bMappable && window.Covers(begin, need)) {
            if (ExamineMapped(window, m_finder, m_bAnyZero, fd, begin, end, need, sink, batch,
                              examineFrom)) {
                sink.Scanned(end);
                continue;
            }
            // The file shrank, or a page of it could not be read: the rest is read with
            // pread, which sees the new end or reports the error as for any other file.
            window.Unmap();
            bMappable = false;
        }

        if (base + have < need && !bEof && nReadError == 0) {
            const int64_t carry = std::max<int64_t>(base + have - begin, 0);
            unsigned char* const to = carry <= CARRY_ROOM ? area + CARRY_ROOM - carry : area;
            std::memmove(to, data + (have - carry), static_cast<size_t>(carry));
            data = to;
            have = carry;
            base = begin;
            // Fill up to the end of the last block that fits.
            const int64_t last = (base + capacity - SCAN_BLOCK_SIZE) / step;
            const int64_t target = blockEnd(last) - base;
            while (have < target) {
                const int64_t wanted = target - have;
                const ssize_t got =
                    ::pread(fd, data + have, static_cast<size_t>(wanted), base + have);
                if (got > 0) {
                    have += got;
                    // A short read up to the length the file had when opened is its end: no
                    // further call needed to learn that.
                    if (bRegular && got < wanted && base + have >= fileLength) {
                        bEof = true;
                        break;
                    }
                } else if (got == 0) {
                    bEof = true;
                    break;
                } else if (errno != EINTR) {
                    nReadError = errno == EINVAL ? EIO : errno;
                    break;
                }
            }
        }
        const int64_t available = base + have;
        if (available < need && !bEof) {
            error.emplace(CFileError::CauseFromErrno(nReadError), PathOf(directory, name));
            return false;
        }
        const int64_t last = std::min(end, available - length + 1);
        if (last > examineFrom) {
            size_t from = static_cast<size_t>(examineFrom - base);
            const size_t to = static_cast<size_t>(last - base);
            if (bPositions) {
                while (from < to) {
                    const size_t n =
                        m_finder.Find(data, from, to, base, batch.data(), batch.size());
                    if (n > 0)
                        sink.Append(batch.data(), n);
                }
            } else if (const uint64_t n = m_finder.Count(data, from, to); n > 0) {
                sink.Append(nullptr, n);
            }
        }
        sink.Scanned(std::min(end, available));
        if (bEof && available <= need)
            return true;
    }
    return true;
}
