#pragma once

#include "doc/SByteChange.h"
#include "platform/CFileExtents.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPosixFile;

// Reads the bytes [start, start + length) of the data file as the view shows them, changes
// applied, block by block. The holes of a sparse file come as runs of zeros that are not
// read from disk; where a change lies in a hole, the block around it is made in the buffer.
// It moves the descriptor's offset (to find the holes) and reads with pread, so it may run
// beside the window's thread, whose page loads seek and read at positions of their own.
class CRangeReader {
public:
    static constexpr size_t BLOCK_SIZE = size_t{64} << 10;
    // The longest run of zeros one block stands for, so that progress moves and a cancel is
    // heard inside a hole of many gigabytes.
    static constexpr int64_t HOLE_STEP = int64_t{64} << 20;

    struct SBlock {
        int64_t pos = 0;
        int64_t size = 0;
        // The bytes, in the buffer given to Next; nullptr for zeros of a hole.
        const unsigned char* data = nullptr;
    };

    // `changes` ascending, those outside the range ignored.
    CRangeReader(const CPosixFile& file, int64_t start, int64_t length,
                 std::vector<SByteChange> changes, size_t blockSize = BLOCK_SIZE);

    [[nodiscard]] int64_t Start() const { return m_nStart; }
    [[nodiscard]] int64_t Length() const { return m_nEnd - m_nStart; }
    [[nodiscard]] size_t BlockSize() const { return m_nBlockSize; }
    // The next block, its bytes read into `buffer` of BlockSize() bytes. False at the end of
    // the range. Throws CFileError when reading fails.
    bool Next(SBlock& block, unsigned char* buffer);
    // The data file ended before the range did: it was cut while it was read.
    [[nodiscard]] bool EndedEarly() const { return m_bEndedEarly; }

private:
    // Finds whether m_nPos lies in data or in a hole, and where that stretch ends.
    void Locate();
    void ApplyChanges(unsigned char* buffer, int64_t pos, int64_t size);

    const CPosixFile& m_file;
    CFileExtents m_extents;
    int64_t m_nStart;
    int64_t m_nEnd;
    size_t m_nBlockSize;
    std::vector<SByteChange> m_changes;
    size_t m_nNextChange = 0;
    int64_t m_nPos;
    // The stretch m_nPos lies in: a hole or data, up to m_nStretchEnd.
    bool m_bHole = false;
    int64_t m_nStretchEnd;
    bool m_bEndedEarly = false;
};
