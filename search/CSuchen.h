#pragma once

// The search engine: directory walk with name patterns, and the content scan.
//
// Walking: derive from CSuchen and override OnFileFound (and IsCancelled to be able to stop),
// fill m_patterns, then call SearchDirectory once per directory. Only regular files are
// reported, a symbolic link to a regular file as that file; links to directories are never
// followed, the kernel's pseudo file systems (/proc, /sys, /dev, ...) are not entered, and a
// directory that cannot be listed is skipped without a word. A file that matches several
// patterns is reported once per pattern. The owner pointer is handed through unchanged.
//
// Scanning: ScanContent is static and keeps no state; it may run on any thread.
//   std::atomic<int> state{SEARCH_RUNNING};       // values from search/CSearchState.h
//   CPositionCounter counter;                     // only the number of occurrences, or
//   std::vector<int64_t> positions;               // every position:
//   CPositionList list(positions);                //   CPositionList appends to the vector
//   std::optional<CFileError> error;
//   if (!CSuchen::ScanContent(path, pattern, state, counter, error))
//       report(error->Cause(), error->Path());    // what was found before the error stays
// Another thread may set the state to SEARCH_STOPPING at any time; the scan reads it, and asks
// the sink whether it has had enough, before each block of 100000 bytes, ends there and still
// answers true with what it found. Every
// occurrence is found, overlapping ones included, each position once and in increasing order.
// The file is opened for reading only and never held, so the program's own open data file can
// be scanned too.

#include "platform/CFileError.h"
#include "search/ContentPattern.h"
#include "search/FoundFile.h"
#include "doc/IPositionSink.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Size of one block of the content scan; the stop state is read before each.
constexpr int64_t SCAN_BLOCK_SIZE = 100000;

class CSuchen {
public:
    CSuchen() = default;
    virtual ~CSuchen() = default;
    CSuchen(const CSuchen&) = delete;
    CSuchen& operator=(const CSuchen&) = delete;

    // Asked before each directory entry; true ends the walk.
    virtual bool IsCancelled(void* pOwner);
    // One report of a matching file.
    virtual void OnFileFound(const FoundFile& entry, void* pOwner);

    // Walks one directory (and, with bSubdirs, its subdirectories depth first: the files of a
    // subdirectory come before the entries that follow it). A relative directory is taken
    // from the current directory; an empty text walks "/".
    void SearchDirectory(const std::string& strDir, bool bSubdirs, void* pOwner);

    // Whether a file name (without directory) matches one pattern. Both are split at their
    // last "."; each part of the pattern is a prefix of the name's part, cut at its first "*",
    // compared without regard to the case of ASCII letters. "?" is an ordinary character.
    [[nodiscard]] static bool MatchName(std::string_view name, std::string_view pattern);
    // One part of that comparison; std::nullopt is an absent part (no "." at all).
    [[nodiscard]] static bool MatchPart(std::optional<std::string_view> name,
                                        std::optional<std::string_view> pattern);

    // Reports every occurrence of `pattern` in the file to `sink`. False on a file error, with
    // the cause and `path` in `error`. A long file is scanned on every core (CSplitScan); the
    // sink is called on the calling thread alone. Many files with one pattern: CContentScanner.
    static bool ScanContent(const std::string& path, const ContentPattern& pattern,
                            const std::atomic<int>& state, IPositionSink& sink,
                            std::optional<CFileError>& error);

    // The name patterns in the order added; empty means every file.
    std::vector<std::string> m_patterns;
    // False: a file that the directory listing marks as regular is reported without its size
    // and time (size -1), which saves the walk a status call per file when the caller opens
    // every file anyway. Links and entries of unknown type are still looked at.
    bool m_bFileStamps = true;
};
