#pragma once

#include "platform/CFileError.h"
#include "platform/COwnedFd.h"
#include "search/CByteFinder.h"
#include "search/CReadingWay.h"
#include "search/ContentPattern.h"
#include "doc/IPositionSink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/stat.h>

// The content scan of one pattern, prepared once and used for any number of files, from any
// number of threads at once: it keeps no state between files. CSuchen::ScanContent describes
// what a scan reports and when it stops.
class CContentScanner {
public:
    // Called once the file is open, with its status; answering false ends the scan there, as
    // a success with nothing read.
    using OpenedFn = std::function<bool(const struct stat& st)>;

    // Bytes copied by one read, and mapped at once once the mapping has won (CReadingWay).
    static constexpr int64_t READ_SIZE = int64_t{1} << 19;
    static constexpr int64_t MAP_WINDOW = CReadingWay::MAP_STRETCH;

    // Regular files without holes are read the way that `policy` chooses (CReadingWay), timed
    // with `clock` (the thread's processor time when not given); other files are read.
    explicit CContentScanner(const ContentPattern& pattern,
                             CReadingWay::Policy policy = CReadingWay::Policy::Choose,
                             CReadingWay::ClockFn clock = {});

    // Scans the file `name` inside the directory `directory` (ending in "/"), open as `dirFd`;
    // or, with AT_FDCWD and an empty directory, the file at the path `name`. Errors name the
    // file by directory and name. Opening relative to a directory spares the kernel the lookup
    // of the whole path when many files of one directory are scanned.
    bool Scan(int dirFd, std::string_view directory, const char* name,
              const std::atomic<int>& state, IPositionSink& sink, std::optional<CFileError>& error,
              const OpenedFn& fnOpened = {}) const;

    // The pieces of a scan, for scanning one file on several threads (CSplitScan).
    //
    // Opens the file for a scan and takes its status; an invalid descriptor with `error` set
    // when it cannot be opened or is not a file that a scan reads.
    COwnedFd Open(int dirFd, std::string_view directory, const char* name, struct stat& st,
                  std::optional<CFileError>& error) const;
    // Every block begins this many bytes after the one before; 0 without a pattern.
    [[nodiscard]] int64_t BlockStep() const;
    // Position of the first start that block k adds (the blocks of the scan: see Scan).
    [[nodiscard]] int64_t SegmentBegin(int64_t k) const;
    // Scans the starts that blocks [firstBlock, endBlock) add, in the open file `fd` whose
    // status is `st`, as Scan would: the sink gets the same calls for those blocks. Answers true
    // at the end of the last block, at the end of the file, or at a stop.
    // The pieces of one file share what their choices of the reading way found in `pShared`.
    bool ScanBlocks(int fd, const struct stat& st, int64_t firstBlock, int64_t endBlock,
                    std::string_view directory, const char* name, const std::atomic<int>& state,
                    IPositionSink& sink, std::optional<CFileError>& error,
                    CReadingWay::Shared* pShared = nullptr) const;

private:
    int64_t m_nLength;
    CReadingWay::Policy m_policy;
    CReadingWay::ClockFn m_clock;
    bool m_bAllZero;
    bool m_bAnyZero;
    CByteFinder m_finder;
};
