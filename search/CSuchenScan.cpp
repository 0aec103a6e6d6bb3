#include "search/CSuchen.h"

#include "platform/CPosixFile.h"
#include "search/CByteFinder.h"
#include "search/SearchState.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes read at once: several blocks, so that the kernel is asked less often. Reads always
// end where a block ends, so only the pattern's length less one byte is carried over.
constexpr int64_t READ_SIZE = 1 << 20;
constexpr size_t POSITION_BATCH = 1024;

} // namespace

// The scan behaves as if it read blocks of SCAN_BLOCK_SIZE bytes, each beginning length + 1
// bytes before the end of the previous one, and looked for the pattern at every offset of
// each block, keeping a position only when it lies beyond the last one kept. Those blocks
// together cover every start position exactly once apart from the re-examined overlap, so the
// result is simply every occurrence in the file. What the block structure still decides is
// where a stop takes effect and how far a read error lets the scan get; both are kept:
// segment k below is the set of start positions that block k adds, and the stop state is read
// before each segment, and a segment is examined only when all the bytes of its block could
// be read.
bool CSuchen::ScanContent(const std::string& path, const ContentPattern& pattern,
                          const std::atomic<int>& state, IPositionSink& sink,
                          std::optional<CFileError>& error) {
    error.reset();
    const int64_t length = std::clamp<int64_t>(pattern.length, 0, CONTENT_PATTERN_MAX);
    if (length == 0)
        return true;

    CPosixFile file;
    try {
        file.OpenRead(path);
    } catch (const CFileError& e) {
        error = e;
        return false;
    }
    ::posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const CByteFinder finder(pattern.bytes.data(), static_cast<size_t>(length), pattern.exact);
    const bool bPositions = sink.NeedsPositions();
    std::array<int64_t, POSITION_BATCH> batch{};

    // Block k starts at k * step and ends at k * step + SCAN_BLOCK_SIZE; the start positions
    // that it adds are [SegmentBegin(k), SegmentBegin(k + 1)).
    const int64_t step = SCAN_BLOCK_SIZE - length - 1;
    auto blockEnd = [&](int64_t k) { return k * step + SCAN_BLOCK_SIZE; };
    auto segmentBegin = [&](int64_t k) { return k == 0 ? 0 : k * step + 2; };

    const int64_t capacity = std::clamp<int64_t>(file.Length() + 1, SCAN_BLOCK_SIZE, READ_SIZE);
    std::vector<unsigned char> buffer(static_cast<size_t>(capacity));
    int64_t base = 0; // file position of buffer[0]
    int64_t have = 0; // bytes in the buffer
    bool bEof = false;
    int nReadError = 0; // errno of a read that failed at base + have

    for (int64_t k = 0;; ++k) {
        if (state.load(std::memory_order_acquire) == SEARCH_STOPPING)
            return true;
        const int64_t begin = segmentBegin(k);
        const int64_t need = blockEnd(k);
        if (base + have < need && !bEof && nReadError == 0) {
            const int64_t keep = begin - base;
            std::memmove(buffer.data(), buffer.data() + keep, static_cast<size_t>(have - keep));
            have -= keep;
            base = begin;
            // Fill up to the end of the last block that fits.
            const int64_t last = (base + capacity - SCAN_BLOCK_SIZE) / step;
            const int64_t target = std::max(blockEnd(last), need) - base;
            while (have < target) {
                const ssize_t got = ::pread(file.Fd(), buffer.data() + have,
                                            static_cast<size_t>(target - have), base + have);
                if (got > 0) {
                    have += got;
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
            error.emplace(CFileError::CauseFromErrno(nReadError), path);
            return false;
        }
        const int64_t end = std::min(segmentBegin(k + 1), available - length + 1);
        if (end > begin) {
            const unsigned char* data = buffer.data();
            size_t from = static_cast<size_t>(begin - base);
            const size_t to = static_cast<size_t>(end - base);
            if (bPositions) {
                while (from < to) {
                    const size_t n = finder.Find(data, from, to, base, batch.data(), batch.size());
                    if (n > 0)
                        sink.Append(batch.data(), n);
                }
            } else if (const uint64_t n = finder.Count(data, from, to); n > 0) {
                sink.Append(nullptr, n);
            }
        }
        if (bEof && available <= need)
            return true;
    }
}
