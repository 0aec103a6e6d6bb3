#pragma once

#include "platform/CFileError.h"
#include "search/CByteFinder.h"
#include "search/ContentPattern.h"
#include "search/IPositionSink.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// The content scan of one pattern, prepared once and used for any number of files, from any
// number of threads at once: it keeps no state between files. CSuchen::ScanContent describes
// what a scan reports and when it stops.
class CContentScanner {
public:
    explicit CContentScanner(const ContentPattern& pattern);

    // Scans the file `name` inside the directory open as `dirFd` (or AT_FDCWD); `path` names
    // the file in errors. Opening relative to a directory spares the kernel the lookup of the
    // whole path when many files of one directory are scanned.
    bool Scan(int dirFd, const char* name, const std::string& path, const std::atomic<int>& state,
              IPositionSink& sink, std::optional<CFileError>& error) const;

private:
    int64_t m_nLength;
    bool m_bAllZero;
    CByteFinder m_finder;
};
