/*
 * Checks CPosixFile, which opens, seeks and reads files with 64-bit offsets, and CFileError, which
 * turns an errno and a path into a FileCause and a message. OpenDataCause collapses an OpenData
 * attempt into the cause it throws, or none on success. The tests cover which kinds of path
 * OpenData accepts, the hold an open data file keeps against other OpenData calls, positioned
 * reads past 4 GiB in a sparse file, a negative seek, and file identity across links.
 */
#include "platform/CFileError.h"
#include "platform/CPosixFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int64_t GIB = int64_t{1} << 30;

// The CPosixFile is local, so each call starts from a fresh object. A failed open must leave it
// not open.
FileCause OpenDataCause(const std::string& path) {
    CPosixFile file;
    try {
        file.OpenData(path);
    } catch (const CFileError& error) {
        EXPECT_FALSE(file.IsOpen());
        return error.Cause();
    }
    return FileCause::none;
}

TEST(PosixFileTest, DataFileMustBeARegularFileOrBlockDevice) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sock = dir.File("sock");
    // A Unix socket bound to a path gives a directory entry that is neither a regular file nor a
    // device. strncpy copies at most size - 1 bytes, so the zero-initialised addr keeps its
    // terminating zero.
    const int sfd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sock.c_str(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(sfd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);

    // A path through a regular file as though it were a directory gives badPath. The character
    // device /dev/null is refused like a directory or a FIFO.
    const struct {
        std::string path;
        FileCause cause;
    } cases[] = {
        {dir.Write("file", "abc"), FileCause::none},
        {dir.Path(), FileCause::accessDenied},
        {fifo, FileCause::accessDenied}, // must not wait for a writer
        {"/dev/null", FileCause::accessDenied},
        {dir.File("missing"), FileCause::fileNotFound},
        {dir.File("file/below"), FileCause::badPath},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the path to any failure reported inside this iteration.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OpenDataCause(c.path), c.cause);
    }
    // A socket cannot be opened at all; which cause the system gives is its own affair.
    EXPECT_NE(OpenDataCause(sock), FileCause::none);
    ::close(sfd);
}

TEST(PosixFileTest, DataFileIsHeldExclusively) {
    TempDir dir;
    const std::string path = dir.Write("data", Pattern(100));
    {
        CPosixFile held;
        held.OpenData(path);
        EXPECT_EQ(held.Length(), 100);
        // While held is open, a second OpenData of the same file fails with sharingViolation.
        EXPECT_EQ(OpenDataCause(path), FileCause::sharingViolation);
        // Reading without a hold (the content scan, a marks file) still works.
        CPosixFile reader;
        reader.OpenRead(path);
        unsigned char byte = 0;
        // ReadAt at offset 42 returns the byte the test expects Pattern to have put there, 42.
        EXPECT_EQ(reader.ReadAt(&byte, 1, 42), 1u);
        EXPECT_EQ(byte, 42);
    }
    // Both files are closed at the end of the block, so OpenData succeeds again.
    EXPECT_EQ(OpenDataCause(path), FileCause::none);

    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A shared flock from an unrelated descriptor is enough to make OpenData refuse the file.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    EXPECT_EQ(OpenDataCause(path), FileCause::sharingViolation);
    ::close(other);
}

TEST(PosixFileTest, SeeksAndReadsBeyondFourGiB) {
    TempDir dir;
    // 4 * 2^30 + 7 = 4294967303, which is past the largest 32-bit unsigned value.
    const int64_t at = 4 * GIB + 7;
    const std::string path = dir.Sparse("big", 5 * GIB, at, {1, 2, 3});
    CPosixFile file;
    file.OpenData(path);
    EXPECT_EQ(file.Length(), 5 * GIB);

    EXPECT_EQ(file.Seek(at - 1), at - 1);
    unsigned char bytes[5] = {};
    // Reading from at - 1 gives 0, 1, 2, 3, 0 and leaves the position at at + 4.
    EXPECT_EQ(file.Read(bytes, 5), 5u);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[3], 3);

    // ReadAt leaves the position where Read left it.
    unsigned char one = 0;
    EXPECT_EQ(file.ReadAt(&one, 1, at + 1), 1u);
    EXPECT_EQ(one, 2);
    // If ReadAt had moved the position to at + 2, this read would give 3. It gives 0 from at + 4.
    EXPECT_EQ(file.Read(&one, 1), 1u);
    EXPECT_EQ(one, 0);

    // The end: a short read, then nothing.
    file.Seek(5 * GIB - 2);
    // Two bytes remain before 5 GiB, so a five-byte read returns 2.
    EXPECT_EQ(file.Read(bytes, 5), 2u);
    // Seeking past the end is accepted, and Read there returns 0.
    file.Seek(6 * GIB);
    EXPECT_EQ(file.Read(bytes, 5), 0u);
}

TEST(PosixFileTest, NegativeSeekIsBadSeek) {
    TempDir dir;
    const std::string path = dir.Write("data", Pattern(10));
    CPosixFile file;
    file.OpenData(path);
    try {
        file.Seek(-1);
        FAIL() << "no error";
    } catch (const CFileError& error) {
        EXPECT_EQ(error.Cause(), FileCause::badSeek);
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.Text(), "Positionierungsfehler auf " + path + ".");
    }
}

TEST(PosixFileTest, SameFileThroughEveryName) {
    TempDir dir;
    const std::string path = dir.Write("data", Pattern(10));
    const std::string copy = dir.Write("copy", Pattern(10));
    ASSERT_EQ(::link(path.c_str(), dir.File("hard").c_str()), 0);
    ASSERT_EQ(::symlink("data", dir.File("soft").c_str()), 0);
    ASSERT_EQ(::symlink("soft", dir.File("soft2").c_str()), 0);
    CPosixFile file;
    // Before anything is opened, not even the file's own path counts as the same file.
    EXPECT_FALSE(file.IsSameFile(path));
    file.OpenData(path);

    // The soft2 → soft → data chain uses relative targets resolved in dir. The copy has identical
    // content but is a different file.
    const struct {
        std::string name;
        bool same;
    } cases[] = {
        {path, true},
        {dir.File("hard"), true},
        {dir.File("soft"), true},
        {dir.File("soft2"), true},
        {dir.Path() + "/./data", true},
        {copy, false},
        {dir.File("missing"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file.IsSameFile(c.name), c.same);
    }
}

// ENOSPC and EFBIG share one message, and ENXIO gets the generic one. what() must return the same
// text as Text().
TEST(FileErrorTest, ErrnoGivesCauseAndText) {
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {ENOENT, "/x/y wurde nicht gefunden."},
        {EACCES, "Zugriff auf /x/y wurde verweigert."},
        {EWOULDBLOCK, "Freigabeverletzung beim Zugriff auf /x/y."},
        {ENOSPC, "Beim Zugriff auf /x/y wurde ein voller Datenträger gemeldet."},
        {EFBIG, "Beim Zugriff auf /x/y wurde ein voller Datenträger gemeldet."},
        {EMFILE, "/x/y konnte nicht geöffnet werden, da zu viele Dateien geöffnet sind."},
        {EIO, "Hardware-E/A-Fehler beim Zugriff auf /x/y."},
        {ENOTDIR, "/x/y enthält eine falsche Pfadangabe."},
        {ENXIO, "Unbekannter Fehler beim Zugriff auf /x/y."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        try {
            CFileError::Throw(c.err, "/x/y");
        } catch (const CFileError& error) {
            EXPECT_EQ(error.Text(), c.text);
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

} // namespace
