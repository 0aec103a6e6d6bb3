#pragma once

#include <cstdint>
#include <vector>

class CAtomicFile;
class CCopyProgress;
class CPosixFile;

// Copies the bytes [start, start + length) of the data file to the start of a new file, only
// the stretches that hold data: the holes of a sparse file stay holes in the copy. The bytes
// move in the kernel: by copy_file_range where the file system may share the blocks or copy on
// the server, else spliced through a pipe of our own; through a buffer where neither works
// (block devices, some file systems).
class CRangeCopy {
public:
    // The ways of moving the bytes, each falling back to the next where it does not work.
    enum class EWay { CopyFileRange, Splice, Buffer };

    // Starts with the way that suits the output's file system.
    CRangeCopy(const CPosixFile& in, CAtomicFile& out);
    // Starts with `way`: for trying each way where the file system would choose another.
    CRangeCopy(const CPosixFile& in, CAtomicFile& out, EWay way);
    ~CRangeCopy();
    CRangeCopy(const CRangeCopy&) = delete;
    CRangeCopy& operator=(const CRangeCopy&) = delete;

    // Answers how far it got, counted from `start`: less than `length` when the data file
    // ended early or the copy was cancelled. Throws CFileError when writing fails.
    int64_t Copy(int64_t start, int64_t length, CCopyProgress& progress);

private:
    // Copies `n` bytes at `pos` to `pos - base` in the output; fewer only when the data file
    // ended early.
    int64_t CopyStretch(int64_t pos, int64_t n, int64_t base);
    // One step of the kernel's ways: bytes moved, 0 at the data file's end, -1 when this way
    // does not work here (the next one is tried).
    int64_t CopyFileRangeStep(int64_t pos, int64_t n, int64_t base);
    int64_t SpliceStep(int64_t pos, int64_t n, int64_t base);

    const CPosixFile& m_in;
    CAtomicFile& m_out;
    EWay m_way;
    int m_pipe[2] = {-1, -1};
    std::vector<unsigned char> m_buffer;
};
