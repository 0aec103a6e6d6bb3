#include "platform/CFileExtents.h"
#include "platform/COwnedFd.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Extents = std::vector<std::pair<int64_t, int64_t>>;

constexpr int64_t BLOCK = 4096;
constexpr int64_t MIB = int64_t{1} << 20;

Extents Walk(int fd, int64_t from, int64_t to) {
    CFileExtents walk(fd, from, to);
    Extents found;
    CFileExtents::SExtent extent;
    while (walk.Next(extent) && found.size() < 100)
        found.emplace_back(extent.nStart, extent.nEnd);
    return found;
}

// A file of `length` bytes, holes but for whole blocks of data at `blocks` (start, length).
COwnedFd MakeSparse(const std::string& path, int64_t length, const Extents& blocks) {
    COwnedFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.Get() < 0 || ::ftruncate(fd.Get(), length) != 0)
        return {};
    const std::vector<char> data(static_cast<size_t>(MIB), 'd');
    for (const auto& [start, n] : blocks)
        for (int64_t done = 0; done < n; done += MIB)
            if (::pwrite(fd.Get(), data.data(), static_cast<size_t>(std::min(n - done, MIB)),
                         start + done) < 0)
                return {};
    return fd;
}

bool TellsHoles(int fd) {
    return ::lseek(fd, 0, SEEK_HOLE) < ::lseek(fd, 0, SEEK_END);
}

// Data at [1 MiB, 1 MiB + 8 KiB) and [3 MiB, 4 MiB), holes around them, 6 MiB in all.
TEST(FileExtentsTest, WalksTheDataOfASparseFileInsideTheRangeAsked) {
    TempDir dir;
    const COwnedFd fd = MakeSparse(dir.File("sparse"), 6 * MIB, {{MIB, 2 * BLOCK}, {3 * MIB, MIB}});
    ASSERT_GE(fd.Get(), 0);
    if (!TellsHoles(fd.Get()))
        GTEST_SKIP() << "the file system here tells no holes";
    const struct {
        int64_t from;
        int64_t to;
        Extents expected;
    } cases[] = {
        {0, 6 * MIB, {{MIB, MIB + 2 * BLOCK}, {3 * MIB, 4 * MIB}}},
        {MIB + 100, 3 * MIB + 10, {{MIB + 100, MIB + 2 * BLOCK}, {3 * MIB, 3 * MIB + 10}}},
        {MIB + 2 * BLOCK, 3 * MIB, {}},
        {4 * MIB, 6 * MIB, {}},
        // Past the end of the file there is nothing, whatever the range says.
        {0, 100 * MIB, {{MIB, MIB + 2 * BLOCK}, {3 * MIB, 4 * MIB}}},
        {7 * MIB, 8 * MIB, {}},
        {5, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(Walk(fd.Get(), c.from, c.to), c.expected);
    }

    // From a position in data, from one in a hole, and the walk goes on after the answer.
    CFileExtents walk(fd.Get(), 0, 6 * MIB);
    CFileExtents::SExtent extent;
    ASSERT_TRUE(walk.DataFrom(MIB + BLOCK, extent));
    EXPECT_EQ(extent.nStart, MIB + BLOCK);
    EXPECT_EQ(extent.nEnd, MIB + 2 * BLOCK);
    ASSERT_TRUE(walk.DataFrom(2 * MIB, extent));
    EXPECT_EQ(extent.nStart, 3 * MIB);
    EXPECT_FALSE(walk.Next(extent));
    EXPECT_TRUE(walk.TellsHoles());
}

// A file of the kernel's own answers no SEEK_DATA: all of the range is one stretch of data.
TEST(FileExtentsTest, AFileSystemThatTellsNoHolesGivesAllAsData) {
    const COwnedFd fd(::open("/proc/version", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.Get(), 0);
    CFileExtents walk(fd.Get(), 10, 500);
    CFileExtents::SExtent extent;
    ASSERT_TRUE(walk.Next(extent));
    EXPECT_EQ(extent.nStart, 10);
    EXPECT_EQ(extent.nEnd, 500);
    EXPECT_FALSE(walk.TellsHoles());
    EXPECT_FALSE(walk.Next(extent));
    ASSERT_TRUE(walk.DataFrom(20, extent));
    EXPECT_EQ(extent.nStart, 20);
}

// Cut while walked: a stretch after the new end is gone, one the end cuts ends there.
TEST(FileExtentsTest, AFileThatShrinksEndsTheWalkWhereItNowEnds) {
    TempDir dir;
    const COwnedFd fd =
        MakeSparse(dir.File("shrinking"), 8 * MIB, {{0, MIB}, {2 * MIB, MIB}, {5 * MIB, MIB}});
    ASSERT_GE(fd.Get(), 0);
    if (!TellsHoles(fd.Get()))
        GTEST_SKIP() << "the file system here tells no holes";
    CFileExtents walk(fd.Get(), 0, 8 * MIB);
    CFileExtents::SExtent extent;
    ASSERT_TRUE(walk.Next(extent));
    EXPECT_EQ(extent.nEnd, MIB);
    ASSERT_EQ(::ftruncate(fd.Get(), 2 * MIB + BLOCK), 0);
    ASSERT_TRUE(walk.Next(extent));
    EXPECT_EQ(extent.nStart, 2 * MIB);
    EXPECT_EQ(extent.nEnd, 2 * MIB + BLOCK);
    ASSERT_EQ(::ftruncate(fd.Get(), MIB), 0);
    EXPECT_FALSE(walk.Next(extent));
    EXPECT_FALSE(walk.DataFrom(2 * MIB, extent));
}

// The last blocks below the largest position: nothing overflows, and the end is the end.
TEST(FileExtentsTest, DataNearTheLargestPosition) {
    constexpr int64_t MAX = INT64_MAX;
    constexpr int64_t LAST_BLOCK = MAX - BLOCK + 1;
    // Only a file system in memory takes a file this long.
    std::unique_ptr<TempDir> dir;
    COwnedFd fd;
    try {
        dir = std::make_unique<TempDir>("/dev/shm");
        fd = MakeSparse(dir->File("huge"), MAX, {{LAST_BLOCK - BLOCK, BLOCK}});
    } catch (const std::exception&) {
    }
    if (fd.Get() < 0)
        GTEST_SKIP() << "no file system here takes a file of " << MAX << " bytes";
    const struct {
        int64_t from;
        int64_t to;
        Extents expected;
    } cases[] = {
        {0, MAX, {{LAST_BLOCK - BLOCK, LAST_BLOCK}}},
        {LAST_BLOCK - 10, MAX, {{LAST_BLOCK - 10, LAST_BLOCK}}},
        {LAST_BLOCK, MAX, {}},
        {MAX - 1, MAX, {}},
        {LAST_BLOCK - BLOCK + 1, LAST_BLOCK - 1, {{LAST_BLOCK - BLOCK + 1, LAST_BLOCK - 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(Walk(fd.Get(), c.from, c.to), c.expected);
    }
}

} // namespace
