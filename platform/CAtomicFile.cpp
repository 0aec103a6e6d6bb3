#include "platform/CAtomicFile.h"

#include "platform/CFileError.h"
#include "platform/CPosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The real path of the target after following symlinks, so that the rename replaces the
// file the link points at and not the link itself.
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size() - 1);
        if (n < 0)
            return current;
        std::string link(buf.data(), static_cast<size_t>(n));
        if (!link.empty() && link[0] != '/') {
            const auto slash = current.rfind('/');
            link =
                (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
        current = link;
    }
    return current;
}

mode_t CreationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

CAtomicFile::CAtomicFile(std::string target, const CPosixFile* guarded)
    : m_target(std::move(target)) {
    if (guarded != nullptr && guarded->IsSameFile(m_target))
        throw CFileError(FileCause::sharingViolation, m_target);

    const std::string real = ResolveLinks(m_target);
    struct stat existing {};
    const bool exists = ::stat(real.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode))
            throw CFileError(FileCause::accessDenied, m_target);
        // A file that another holder keeps locked is not replaced behind its back.
        const int probe = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe >= 0) {
            const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(probe);
            if (held)
                throw CFileError(FileCause::sharingViolation, m_target);
        }
        if (::access(real.c_str(), W_OK) != 0)
            throw CFileError(FileCause::accessDenied, m_target);
    }

    const auto slash = real.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? real : real.substr(slash + 1);
    std::string pattern = dir + "." + name + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        CFileError::Throw(errno, m_target);
    m_fd = fd;
    m_temp.assign(buf.data());
    m_real = real;
    ::fchmod(m_fd, exists ? (existing.st_mode & 07777) : CreationMode());
}

CAtomicFile::~CAtomicFile() {
    Discard();
}

void CAtomicFile::Discard() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

template <class WriteSome>
void CAtomicFile::WriteFully(const void* data, size_t n, WriteSome writeSome) {
    const auto* in = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = writeSome(in + done, n - done, done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            CFileError::Throw(errno, m_target);
        }
        done += static_cast<size_t>(put);
    }
}

void CAtomicFile::Write(const void* data, size_t n) {
    WriteFully(data, n, [this](const unsigned char* in, size_t left, size_t) {
        return ::write(m_fd, in, left);
    });
}

void CAtomicFile::WriteAt(const void* data, size_t n, int64_t pos) {
    WriteFully(data, n, [this, pos](const unsigned char* in, size_t left, size_t done) {
        return ::pwrite(m_fd, in, left, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    });
}

void CAtomicFile::Commit() {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        Discard();
        CFileError::Throw(err, m_target);
    }
    if (::rename(m_temp.c_str(), m_real.c_str()) != 0) {
        const int err = errno;
        Discard();
        CFileError::Throw(err, m_target);
    }
    m_temp.clear();
}
