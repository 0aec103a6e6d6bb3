#pragma once

#include "platform/CFileError.h"
#include "search/CByteFinder.h"
#include "search/ContentPattern.h"
#include "search/IPositionSink.h"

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

    // Regular files of at least this length, holes aside, are read through a mapping of
    // MAP_WINDOW bytes at a time instead of copied into a buffer. Below it, setting up and
    // tearing down the mappings costs more than the copy saves, the more so when several
    // threads scan at once (they take turns at the process's mapping lock).
    static constexpr int64_t MAP_MIN_LENGTH = int64_t{2} << 20;
    static constexpr int64_t MAP_WINDOW = int64_t{16} << 20;

    explicit CContentScanner(const ContentPattern& pattern);

    // Scans the file `name` inside the directory `directory` (ending in "/"), open as `dirFd`;
    // or, with AT_FDCWD and an empty directory, the file at the path `name`. Errors name the
    // file by directory and name. Opening relative to a directory spares the kernel the lookup
    // of the whole path when many files of one directory are scanned.
    bool Scan(int dirFd, std::string_view directory, const char* name,
              const std::atomic<int>& state, IPositionSink& sink, std::optional<CFileError>& error,
              const OpenedFn& fnOpened = {}) const;

private:
    int64_t m_nLength;
    bool m_bAllZero;
    bool m_bAnyZero;
    CByteFinder m_finder;
};
