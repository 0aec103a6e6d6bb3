/*
 * Creates and removes a per-test scratch directory and writes whole, truncated or sparse files
 * into it. Free helpers read files back, build repeating byte patterns and wait for the
 * change-time clock to tick. The constructor fixes the directory path, and each file helper builds
 * its path from it through File, so every file lives under the one root that the destructor
 * removes.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TempDir::TempDir(const std::string& base) {
    std::string parent = base;
    // An unset or empty TMPDIR counts as absent, so the pattern never starts at the filesystem
    // root.
    if (parent.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        parent = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string pattern = parent + "/pyxtest.XXXXXX";
    // mkdtemp rewrites the trailing six X in place, so it needs a writable, NUL-terminated copy of
    // the pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

TempDir::~TempDir() {
    // Each call takes the error_code overload, so the destructor never throws; a failure only
    // leaves files behind.
    std::error_code ec;
    // Make everything writable again so that tests that removed permissions clean up too.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Rights are added to each directory before increment descends into it, so a directory a
        // test made unreadable can be opened. Links are skipped because permissions follows them
        // to their target.
        if (!it->is_symlink())
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // The iterator visits only entries below m_path, so the root gets its rights back separately
    // before removal.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    return Write(name, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string TempDir::Sparse(const std::string& name, int64_t length, int64_t offset,
                            const std::vector<unsigned char>& bytes) const {
    const std::string path = File(name);
    // ftruncate sets the length without writing data, so the file reads as zeros and can occupy no
    // blocks.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, length) != 0)
        throw std::runtime_error("sparse file");
    // An empty `bytes` writes nothing. pwrite places the bytes at `offset` without moving a file
    // position.
    if (!bytes.empty() &&
        ::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("sparse write");
    ::close(fd);
    return path;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the iterator pair is then empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Pattern(size_t length) {
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i & 0xFF);
    return bytes;
}

void WaitForALaterChangeTime(const std::string& path) {
    struct stat before {};
    // A failed ASSERT marks the test failed and returns from this function early.
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The probe lies beside `path`, on the same filesystem and clock.
    const std::string probe = path + ".probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct stat now {};
    // Each write updates the probe's change time. The loop ends once that time is later than the
    // one `path` had at the start.
    do {
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ASSERT_EQ(::fstat(fd, &now), 0);
    } while (now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
             now.st_ctim.tv_nsec <= before.st_ctim.tv_nsec);
    ::close(fd);
    ::unlink(probe.c_str());
}
