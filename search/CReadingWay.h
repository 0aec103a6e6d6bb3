#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Chooses, stretch by stretch, how a scan reads a long file: copied into a buffer with pread,
// or through a mapping. Which is cheaper is decided by how the file's pages sit in the page
// cache, not by the file: pages read in from disk by readahead come as 2 MiB folios, which a
// mapping takes in one entry each, almost for free, and then the scan saves the copy. A file
// that a program has just written in small pieces sits in small folios; mapping costs an entry
// for every 4 KiB page and the scan then reads memory that no copy has brought into the cache,
// and a read into a reused buffer is cheaper. Nothing tells a program which case it has, so it
// measures: the processor time of a stretch read, then of a stretch mapped, and goes on the
// cheaper way. While mapping it keeps measuring every stretch; while reading it tries the
// mapping again now and then, at doubling distances.
//
// One object per scan of one file, or of one piece of a file that several threads scan; the
// pieces of one file share what they find (Shared), so that a piece goes the way that the
// pieces before it found and does not measure again. Next() is called where a stretch begins:
// when the stretch before it is used up (a buffer read through, a mapping's window passed).
class CReadingWay {
public:
    enum class Way { Read, Map };
    // Choose: as measured. Read and Map: always that way, for files that cannot be mapped, and
    // to compare the two.
    enum class Policy { Choose, Read, Map };
    // Nanoseconds of processor time spent by the calling thread.
    using ClockFn = std::function<int64_t()>;
    [[nodiscard]] static int64_t ThreadTime();

    // Bytes read and timed before the mapping is tried. Each read is timed on its own and the
    // cheapest counts: the first read of a thread also pays for its buffer's first touch, and
    // any read can be interrupted.
    static constexpr int64_t READ_SAMPLE = int64_t{2} << 20;
    // A mapping can only be cheaper where it takes whole huge pages: it is tried only on a stretch
    // that holds one, aligned in the file.
    static constexpr int64_t HUGE_PAGE = int64_t{2} << 20;
    // The mapping is taken when it costs less than this share of the reading, so that two ways
    // of about the same cost do not take turns.
    static constexpr double MAP_SHARE = 0.85;
    // Bytes read before a mapping that lost is tried again; doubled after each loss.
    static constexpr int64_t RETRY_DISTANCE = int64_t{64} << 20;
    // Bytes of one mapped stretch once the mapping has won.
    static constexpr int64_t MAP_STRETCH = int64_t{16} << 20;

    // What the scans of the pieces of one file have found: the way they go, and where the
    // mapping is to be tried again while they read. Read and written by several threads; each
    // field stands for itself.
    struct Shared {
        std::atomic<int> way{0};            // 0: nothing found yet, else 1 + Way
        std::atomic<int64_t> readCostPs{0}; // picoseconds per byte
        std::atomic<int64_t> retryAt{0};
        std::atomic<int64_t> retryDistance{RETRY_DISTANCE};
    };

    CReadingWay(Policy policy, int64_t fileLength, ClockFn clock, Shared* pShared = nullptr);

    // The way of the stretch that begins at `at`; with Map, MapEnd() says where its mapping
    // should end (at most; the caller may end it at a block's end before that).
    Way Next(int64_t at);
    [[nodiscard]] int64_t MapEnd() const { return m_nMapEnd; }

private:
    enum class Phase {
        TimingRead, // reading, timed from m_nFrom on
        Trying,     // one mapped stretch, timed
        Mapping,    // every mapped stretch timed
        Reading,    // reading, untimed until m_nRetryAt
    };

    Way StartTimingRead(int64_t at, int64_t now);
    // A piece's first stretch: the way the pieces before it found, where they found one.
    Way Resume(int64_t at);
    Way StartMapping(int64_t at, int64_t now);
    Way StartReading(int64_t at);
    // Whether a whole aligned huge page lies in [at, end of file).
    [[nodiscard]] bool HugePageAhead(int64_t at) const;
    [[nodiscard]] int64_t Now() const { return m_clock(); }

    Policy m_policy;
    int64_t m_nFileLength;
    ClockFn m_clock;
    Shared* m_pShared;
    Phase m_phase = Phase::TimingRead;
    int64_t m_nFrom = -1; // start of the timed run
    int64_t m_nStartTime = 0;
    int64_t m_nLastAt = 0; // while reading is timed: where the last read began, and when
    int64_t m_nLastTime = 0;
    double m_readCost = 0; // nanoseconds per byte
    int64_t m_nRetryAt = 0;
    int64_t m_nRetryDistance = RETRY_DISTANCE;
    int64_t m_nMapEnd = 0;
};
