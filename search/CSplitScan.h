#pragma once

#include "platform/CFileError.h"
#include "search/CContentScanner.h"
#include "doc/IPositionSink.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

// The content scan of one file on several threads: the file is cut into pieces of whole
// blocks, workers scan the pieces in turn, and the calling thread hands their results to the
// sink in the order of the file. The sink gets exactly what a scan on one thread gives it,
// stop included: before each block the caller asks, as that scan does, whether to go on, and a
// read error ends the scan where it lies in the file, after everything before it. A long file
// thereby uses every core, which a scan must when reading alone already takes a core's share
// of the memory's speed.
//
// Workers may scan ahead of what the caller has handed on, a few pieces at most, and hold at
// most PIECE_ROOM positions of a piece; a worker that has more waits until they are handed on.
// The pieces of one file go the way of reading that the pieces before them found
// (CReadingWay::Shared).
class CSplitScan {
public:
    // One per core, at most this many.
    static constexpr unsigned MAX_WORKERS = 16;
    // A piece is at least MIN_PIECE bytes, a quarter of a worker's share of the file, and at
    // most MAX_PIECE: enough pieces that a worker slowed down by other programs does not hold
    // up the end, few enough that each is mostly scanning.
    static constexpr int64_t MIN_PIECE = int64_t{8} << 20;
    static constexpr int64_t MAX_PIECE = int64_t{64} << 20;
    static constexpr size_t PIECE_ROOM = size_t{1} << 17;
    [[nodiscard]] static unsigned DefaultWorkers();

    // Scans the file `name` in `directory` (see CContentScanner::Scan) with `scanner`, on
    // `nWorkers` threads when it holds at least two pieces, else on the calling thread. Pieces
    // are of about `nPiece` bytes (whole blocks, at least one), or as above when 0.
    static bool Scan(const CContentScanner& scanner, int dirFd, std::string_view directory,
                     const char* name, const std::atomic<int>& state, IPositionSink& sink,
                     std::optional<CFileError>& error, unsigned nWorkers = DefaultWorkers(),
                     int64_t nPiece = 0);
};
