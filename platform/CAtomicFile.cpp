#include "platform/CAtomicFile.h"

#include "platform/CFileError.h"
#include "platform/CPosixFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Temporary names are ".pyxwell-" + six letters or digits + ".tmp": short enough for any
// folder whatever the target is called, and recognisable as ours when one is left over.
constexpr char TEMP_PREFIX[] = ".pyxwell-";
constexpr size_t TEMP_PREFIX_LENGTH = sizeof TEMP_PREFIX - 1;
constexpr char TEMP_SUFFIX[] = ".tmp";
constexpr size_t TEMP_SUFFIX_LENGTH = sizeof TEMP_SUFFIX - 1;
constexpr size_t TEMP_RANDOM_LENGTH = 6;
constexpr char TEMP_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A writer holds its temporary file locked and keeps changing it; one that is unlocked and
// has not changed for this long belongs to a process that was killed.
constexpr time_t STALE_AFTER_SECONDS = 60;
constexpr int LINK_ATTEMPTS = 100;

bool IsTempName(const char* name) {
    const size_t length = std::strlen(name);
    if (length != TEMP_PREFIX_LENGTH + TEMP_RANDOM_LENGTH + TEMP_SUFFIX_LENGTH ||
        std::strncmp(name, TEMP_PREFIX, TEMP_PREFIX_LENGTH) != 0 ||
        std::strcmp(name + length - TEMP_SUFFIX_LENGTH, TEMP_SUFFIX) != 0)
        return false;
    for (size_t i = TEMP_PREFIX_LENGTH; i < TEMP_PREFIX_LENGTH + TEMP_RANDOM_LENGTH; ++i) {
        if (std::strchr(TEMP_LETTERS, name[i]) == nullptr)
            return false;
    }
    return true;
}

std::string RandomTempName() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof TEMP_LETTERS - 2);
    std::string name = TEMP_PREFIX;
    for (size_t i = 0; i < TEMP_RANDOM_LENGTH; ++i)
        name += TEMP_LETTERS[pick(generator)];
    return name + TEMP_SUFFIX;
}

void RemoveStaleTemporaries(const std::string& dir) {
    // Leftovers appear only when a writer died before its rename; looking once per folder and
    // run is enough, and spares a listing of a large folder at every write.
    static std::mutex lock;
    static std::set<std::string> looked;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!looked.insert(dir).second)
            return;
    }
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* listing = ::fdopendir(dirFd);
    if (listing == nullptr) {
        ::close(dirFd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTempName(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || now - st.st_mtim.tv_sec < STALE_AFTER_SECONDS)
            continue;
        // Ours are owned by us and have no other name; a file of the same pattern that is
        // someone else's stays.
        if (st.st_uid != ::geteuid() || st.st_nlink != 1)
            continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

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

// The process's file-creation mask, read once. Reading it with umask() means setting it for a
// moment, which would give a file that another thread creates in that moment the wrong rights;
// the kernel shows it in /proc, and only without /proc is it read that way, once.
mode_t ProcessUmask() {
    static const mode_t mask = [] {
        if (FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned int value = 0;
            bool found = false;
            while (!found && std::fgets(line, sizeof line, status) != nullptr)
                found = std::sscanf(line, "Umask: %o", &value) == 1;
            std::fclose(status);
            if (found)
                return static_cast<mode_t>(value);
        }
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}

mode_t CreationMode() {
    return 0666 & ~ProcessUmask();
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
        // A file that another holder keeps locked is not replaced behind its back. A shared
        // lock finds every exclusive holder (an open data file) without being one: another
        // writer's probe of the same target at the same moment must not look like a holder.
        const int probe = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe >= 0) {
            const bool held = ::flock(probe, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(probe);
            if (held)
                throw CFileError(FileCause::sharingViolation, m_target);
        }
        if (::access(real.c_str(), W_OK) != 0)
            throw CFileError(FileCause::accessDenied, m_target);
    }

    const auto slash = real.rfind('/');
    m_dir = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
    m_real = real;
    RemoveStaleTemporaries(m_dir);
    const int fd =
        ::open(m_dir.empty() ? "." : m_dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_fd = fd;
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        OpenNamed(m_dir);
    } else {
        CFileError::Throw(errno, m_target);
    }
    // Tells the removal of stale temporaries that this one is still being written.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    ::fchmod(m_fd, exists ? (existing.st_mode & 07777) : CreationMode());
}

void CAtomicFile::OpenNamed(const std::string& dir) {
    std::string pattern = dir + TEMP_PREFIX + std::string(TEMP_RANDOM_LENGTH, 'X') + TEMP_SUFFIX;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkostemps(buf.data(), static_cast<int>(TEMP_SUFFIX_LENGTH), O_CLOEXEC);
    if (fd < 0)
        CFileError::Throw(errno, m_target);
    m_fd = fd;
    m_temp.assign(buf.data());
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
    if (m_temp.empty())
        LinkIn();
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

void CAtomicFile::LinkIn() {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    for (int attempt = 0; attempt < LINK_ATTEMPTS; ++attempt) {
        const std::string name = m_dir + RandomTempName();
        int err = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                      ? 0
                      : errno;
        // Without /proc, linking the descriptor itself may still be allowed.
        if (err != 0 && err != EEXIST &&
            ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            err = 0;
        if (err == 0) {
            m_temp = name;
            return;
        }
        if (err != EEXIST) {
            Discard();
            CFileError::Throw(err, m_target);
        }
    }
    Discard();
    CFileError::Throw(EEXIST, m_target);
}
