/*
 * Wraps a POSIX descriptor for reading. OpenDescriptor opens with O_CLOEXEC and retries on EINTR;
 * OpenData and OpenRead then check the file type with fstat, clear O_NONBLOCK and record device,
 * inode and length. Read uses the descriptor's offset, ReadAt a given position, both through
 * ReadFully and Checked, which turns a failure into CFileError. CurrentStatus and IsSameFile
 * compare the open file with what the file system reports now.
 */
#include "platform/CPosixFile.h"

#include "platform/CFileError.h"
#include "platform/ReadFully.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CPosixFile::~CPosixFile() {
    Close();
}

void CPosixFile::OpenDescriptor(const std::string& path, int flags) {
    // Reopening closes the previous descriptor first, which also drops any flock it held.
    Close();
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        CFileError::Throw(errno, path);
    m_fd = fd;
    m_path = path;
    // Each opener sets the real length after its type checks.
    m_length = 0;
}

void CPosixFile::OpenData(const std::string& path, bool bHold) {
    // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below anyway.
    OpenDescriptor(path, O_RDONLY | O_NONBLOCK);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        // errno is saved because Close calls close, which may overwrite it.
        const int err = errno;
        Close();
        CFileError::Throw(err, path);
    }
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        Close();
        throw CFileError(FileCause::accessDenied, path);
    }
    // LOCK_NB makes a lock held by another process fail at once with EWOULDBLOCK, reported as
    // sharingViolation instead of waiting.
    if (bHold && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        Close();
        throw CFileError(err == EWOULDBLOCK ? FileCause::sharingViolation
                                            : CFileError::CauseFromErrno(err),
                         path);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_dev = static_cast<uint64_t>(st.st_dev);
    m_ino = static_cast<uint64_t>(st.st_ino);
    if (S_ISBLK(st.st_mode)) {
        // Seeking to the end gives a block device's size; the offset is set back to 0 so that Read
        // starts at the beginning.
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) {
            const int err = errno;
            Close();
            CFileError::Throw(err, path);
        }
        m_length = end;
    } else {
        m_length = st.st_size;
    }
}

void CPosixFile::OpenRead(const std::string& path) {
    OpenDescriptor(path, O_RDONLY | O_NONBLOCK);
    struct stat st {};
    // Directories, FIFOs and sockets are refused; other types, such as character devices, are
    // accepted, and a failed fstat is also reported as accessDenied.
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) ||
        S_ISSOCK(st.st_mode)) {
        Close();
        throw CFileError(FileCause::accessDenied, path);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_dev = static_cast<uint64_t>(st.st_dev);
    m_ino = static_cast<uint64_t>(st.st_ino);
    m_length = st.st_size;
}

void CPosixFile::Close() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_length = 0;
}

int64_t CPosixFile::Seek(int64_t pos) {
    if (pos < 0)
        throw CFileError(FileCause::badSeek, m_path);
    const off_t at = ::lseek(m_fd, pos, SEEK_SET);
    if (at < 0)
        throw CFileError(errno == EBADF ? FileCause::invalidFile : FileCause::badSeek, m_path);
    return at;
}

size_t CPosixFile::Read(void* buffer, size_t n) {
    return Checked(ReadFully(m_fd, buffer, n, READ_AT_OFFSET));
}

size_t CPosixFile::ReadAt(void* buffer, size_t n, int64_t pos) const {
    return Checked(ReadFully(m_fd, buffer, n, pos));
}

size_t CPosixFile::Checked(ssize_t got) const {
    if (got < 0)
        CFileError::Throw(errno == EINVAL ? EIO : errno, m_path);
    return static_cast<size_t>(got);
}

CPosixFile::SStatus CPosixFile::CurrentStatus() const {
    SStatus status;
    status.nLength = m_length;
    struct stat st {};
    // With no descriptor, or a failed fstat, the answer is the length from open with zero change
    // times.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return status;
    // Only a regular file's length is taken again; a block device keeps the one measured at open.
    if (S_ISREG(st.st_mode))
        status.nLength = st.st_size;
    status.nChangeSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    status.nChangeNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return status;
}

bool CPosixFile::IsSameFile(const std::string& path) const {
    if (m_fd < 0)
        return false;
    struct stat other {};
    // A path that cannot be stat'ed is simply not the same file; nothing is thrown.
    if (::stat(path.c_str(), &other) != 0)
        return false;
    return static_cast<uint64_t>(other.st_dev) == m_dev &&
           static_cast<uint64_t>(other.st_ino) == m_ino;
}
