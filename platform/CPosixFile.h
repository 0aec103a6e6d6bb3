#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// A file on a POSIX descriptor. Every failure throws CFileError with the cause and the path.
class CPosixFile {
public:
    CPosixFile() = default;
    ~CPosixFile();
    CPosixFile(const CPosixFile&) = delete;
    CPosixFile& operator=(const CPosixFile&) = delete;

    // Opens a data file for viewing: read-only, without blocking on FIFOs, held exclusively
    // with flock so that no other holder can have it (unless bHold is false: a file only
    // compared with). Only regular files and block devices are accepted; anything else fails
    // with accessDenied.
    void OpenData(const std::string& path, bool bHold = true);
    // Opens a file for reading only, without any hold (content scan, marks file).
    void OpenRead(const std::string& path);
    void Close() noexcept;

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] int Fd() const { return m_fd; }
    [[nodiscard]] const std::string& Path() const { return m_path; }
    // A name of the open file that stays with it even when its path is renamed or replaced:
    // for a worker that opens the file it is to read for itself.
    [[nodiscard]] std::string OpenName() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    // Length as taken at open: the size of a regular file, the end of a block device.
    [[nodiscard]] int64_t Length() const { return m_length; }
    // Length at this moment: a regular file may have grown or shrunk since it was opened; a
    // block device keeps the length taken at open.
    [[nodiscard]] int64_t CurrentLength() const { return CurrentStatus().nLength; }
    // The length at this moment and the time of the file's last change: every write sets
    // that, also one that keeps the length.
    struct SStatus {
        int64_t nLength = 0;
        int64_t nChangeSec = 0;
        int64_t nChangeNsec = 0;
        bool operator==(const SStatus&) const = default;
    };
    [[nodiscard]] SStatus CurrentStatus() const;

    // Moves to `pos` from the start and answers the new position. A negative position
    // fails with badSeek.
    int64_t Seek(int64_t pos);
    // Reads up to `n` bytes from the current position; fewer only at the end of the file.
    size_t Read(void* buffer, size_t n);
    // Reads up to `n` bytes at `pos` without moving the current position.
    size_t ReadAt(void* buffer, size_t n, int64_t pos) const;

    // Whether `path` (following links) names this very file (same device and inode).
    [[nodiscard]] bool IsSameFile(const std::string& path) const;

private:
    void OpenDescriptor(const std::string& path, int flags);
    // The bytes ReadFully answered; throws CFileError for its failure.
    size_t Checked(ssize_t got) const;

    int m_fd = -1;
    int64_t m_length = 0;
    // The open file's identity, which no rename or replacement of its name changes.
    uint64_t m_dev = 0;
    uint64_t m_ino = 0;
    std::string m_path;
};
