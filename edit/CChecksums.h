#pragma once

#include "doc/SByteChange.h"
#include "edit/CRangeReader.h"
#include "task/CTaskOf.h"
#include "task/ETaskOutcome.h"

#include <cstdint>
#include <string>
#include <vector>

// CRC-32, MD5, SHA-1 and SHA-256 of a range as the view shows it, in one pass on a task: one
// worker reads the blocks into a ring of buffers, and each algorithm runs on a worker of its
// own over the same blocks, so that with more than one core the pass takes about as long as its
// slowest algorithm rather than the sum of them. The reading overlaps the hashing even for one
// algorithm. CRC-32 comes from zlib, the digests from libcrypto's EVP; holes are hashed as zeros
// that were never read.
class CChecksums {
public:
    enum EAlgorithm : unsigned { CRC32 = 1, MD5 = 2, SHA1 = 4, SHA256 = 8, ALL = 15 };

    struct SValue {
        std::string name; // "CRC-32", "MD5", "SHA-1", "SHA-256"
        std::string hex;  // lower-case hexadecimal digits
        bool operator==(const SValue&) const = default;
    };
    // What a pass read: the range of a file, with the changes shown in it (ascending, those
    // outside the range ignored).
    struct SRange {
        std::string path;
        int64_t nStart = 0;
        int64_t nLength = 0;
        std::vector<SByteChange> changes;
        // Bytes read at once.
        size_t nBlockSize = CRangeReader::BLOCK_SIZE;
    };
    struct SResult {
        ETaskOutcome outcome = ETaskOutcome::Stopped;
        // The values of the algorithms asked for, in the order above; only when Done.
        std::vector<SValue> values;
        // SourceChanged because the file now ends before the range does.
        bool bEndedEarly = false;
    };

    // Starts the pass on `task`: the file at `range.path` is opened by the reading worker,
    // which compares the file's status before, during and after the pass; a file written
    // meanwhile ends it as SourceChanged. The task's progress counts the range's bytes taken by
    // every algorithm. What fails to be read comes out of Take as CFileError.
    static void Start(CTaskOf<SResult>& task, SRange range, unsigned algorithms);
    // One line per value, "SHA-256  <hex>".
    [[nodiscard]] static std::string Lines(const std::vector<SValue>& values);
};
