#include "compare/CFileCompare.h"
#include "platform/CPosixFile.h"
#include "task/CTaskOf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto BLOCK = static_cast<int64_t>(CFileCompare::BLOCK_SIZE);
constexpr int64_t MIB = int64_t{1} << 20;
constexpr int64_t GIB = int64_t{1} << 30;

// Bytes written over a file, at a position.
struct SWrite {
    int64_t pos;
    std::vector<unsigned char> bytes;
};

// `n` bytes at `pos` that differ from the counting pattern there.
SWrite Flip(int64_t pos, int64_t n) {
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k)
        bytes[static_cast<size_t>(k)] = static_cast<unsigned char>(((pos + k) & 0xFF) ^ 0xA5);
    return {pos, std::move(bytes)};
}

// `n` bytes of the counting pattern at `pos`, as every full file of these tests holds them.
SWrite Same(int64_t pos, int64_t n) {
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k)
        bytes[static_cast<size_t>(k)] = static_cast<unsigned char>((pos + k) & 0xFF);
    return {pos, std::move(bytes)};
}

SWrite Zeros(int64_t pos, int64_t n) {
    return {pos, std::vector<unsigned char>(static_cast<size_t>(n), 0)};
}

// A file of `length` bytes, the counting pattern or (sparse) one hole, with `writes` over it.
std::string MakeFile(const TempDir& dir, const std::string& name, int64_t length, bool sparse,
                     const std::vector<SWrite>& writes) {
    const std::string path =
        sparse ? dir.Sparse(name, length) : dir.Write(name, Pattern(static_cast<size_t>(length)));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    for (const SWrite& w : writes)
        EXPECT_EQ(::pwrite(fd, w.bytes.data(), w.bytes.size(), w.pos),
                  static_cast<ssize_t>(w.bytes.size()));
    ::close(fd);
    return path;
}

struct SResult {
    ETaskOutcome result;
    std::vector<int64_t> runs;
    int64_t bytes;
};

SResult RunCompare(CFileCompare& compare, const std::string& pathA, int64_t lengthA,
                   const std::string& pathB, int64_t lengthB,
                   const std::vector<SByteChange>& changes = {}) {
    CPosixFile a;
    CPosixFile b;
    a.OpenRead(pathA);
    b.OpenRead(pathB);
    CTaskOf<ETaskOutcome> task;
    task.Start("pyx-test", [&](CTaskContext& context) {
        return compare.Compare(a, lengthA, changes, b, lengthB, context);
    });
    const ETaskOutcome result = task.Take();
    if (result == ETaskOutcome::Done) {
        EXPECT_EQ(task.Done(), std::min(lengthA, lengthB));
        EXPECT_EQ(task.Total(), std::min(lengthA, lengthB));
    }
    return {result, compare.RunStarts(), compare.DifferentBytes()};
}

struct SCase {
    const char* name;
    bool sparse;
    int64_t lengthA;
    std::vector<SWrite> writesA;
    int64_t lengthB;
    std::vector<SWrite> writesB;
    std::vector<int64_t> runs;
    int64_t bytes;
};

TEST(FileCompare, FindsEveryRunOfDifferingBytes) {
    const SCase cases[] = {
        {"equal", false, 3 * BLOCK + 5, {}, 3 * BLOCK + 5, {}, {}, 0},
        {"one byte at the start", false, 2 * BLOCK, {}, 2 * BLOCK, {Flip(0, 1)}, {0}, 1},
        {"one byte at the end",
         false,
         2 * BLOCK + 7,
         {},
         2 * BLOCK + 7,
         {Flip(2 * BLOCK + 6, 1)},
         {2 * BLOCK + 6},
         1},
        {"across, at and up to block boundaries",
         false,
         4 * BLOCK,
         {Flip(BLOCK - 2, 4), Flip(2 * BLOCK, 1)},
         4 * BLOCK,
         {Flip(3 * BLOCK - 1, 1)},
         {BLOCK - 2, 2 * BLOCK, 3 * BLOCK - 1},
         6},
        {"runs within and across words and steps",
         false,
         10000,
         {Flip(0, 1), Flip(2, 1), Flip(5, 9), Flip(15, 1)},
         10000,
         {Flip(4095, 2), Flip(8191, 9)},
         {0, 2, 5, 15, 4095, 8191},
         23},
        {"a run longer than a block",
         false,
         3 * BLOCK,
         {Flip(100, 2 * BLOCK + 50)},
         3 * BLOCK,
         {},
         {100},
         2 * BLOCK + 50},
        {"the other file longer", false, 1000, {}, 1500, {Flip(10, 1), Flip(1200, 3)}, {10}, 1},
        {"the other file shorter", false, 1500, {Flip(1499, 1)}, 1000, {}, {}, 0},
        {"both empty", false, 0, {}, 0, {}, {}, 0},
        {"one empty", false, 0, {}, 100, {}, {}, 0},
        {"data of one file in a hole of the other",
         true,
         8 * MIB,
         {Same(5 * MIB + 10, 3)},
         8 * MIB,
         {},
         {5 * MIB + 10},
         3},
        // Equal data stretches whose first and last bytes differ, holes on both sides, and the
        // last byte of the file as data in one file only.
        {"beside holes",
         true,
         8 * MIB,
         {Same(MIB, 64 * 1024), Flip(MIB, 1), Same(8 * MIB - 1, 1)},
         8 * MIB,
         {Same(MIB, 64 * 1024), Flip(MIB + 64 * 1024 - 1, 1)},
         {MIB, MIB + 64 * 1024 - 1, 8 * MIB - 1},
         3},
        // Zeros written in one file are equal to a hole in the other.
        {"holes at different places",
         true,
         6 * MIB,
         {Same(MIB, MIB), Flip(3 * MIB, 2)},
         6 * MIB,
         {Same(MIB, MIB), Zeros(2 * MIB, 2 * MIB), Flip(2 * MIB + 100, 1)},
         {2 * MIB + 100, 3 * MIB},
         3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string a = MakeFile(dir, "a", c.lengthA, c.sparse, c.writesA);
        const std::string b = MakeFile(dir, "b", c.lengthB, c.sparse, c.writesB);
        CFileCompare compare(1000);
        const SResult r = RunCompare(compare, a, c.lengthA, b, c.lengthB);
        EXPECT_EQ(r.result, ETaskOutcome::Done);
        EXPECT_EQ(r.runs, c.runs);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(compare.Runs(), static_cast<int64_t>(c.runs.size()));
        EXPECT_FALSE(compare.Overflowed());
    }
}

// The unsaved changes of the first file count as its bytes, also inside holes.
TEST(FileCompare, ComparesTheFirstFileWithItsChanges) {
    TempDir dir;
    const int64_t length = 8 * MIB;
    const std::string a = MakeFile(dir, "a", length, true, {Same(MIB, 4096), Flip(MIB + 20, 1)});
    const std::string b = MakeFile(dir, "b", length, true, {Same(MIB, 4096), Flip(MIB + 30, 1)});
    const auto bAt = [](int64_t pos) { return Flip(pos, 1).bytes[0]; };
    const std::vector<SByteChange> changes = {
        {10, 0},                                          // as on disk: no difference
        {MIB + 20, static_cast<unsigned char>(MIB + 20)}, // undoes the difference on disk
        {MIB + 30, bAt(MIB + 30)},                        // makes it equal to the other file
        {MIB + 40, 0x11},                                 // differs in the data
        {6 * MIB, 1},                                     // differs in a hole of both
        {6 * MIB + 1, 2},                                 // and the next byte: one run
        {length - 1, 3},                                  // the last byte
    };
    CFileCompare compare(1000);
    const SResult r = RunCompare(compare, a, length, b, length, changes);
    EXPECT_EQ(r.result, ETaskOutcome::Done);
    EXPECT_EQ(r.runs, (std::vector<int64_t>{MIB + 40, 6 * MIB, length - 1}));
    EXPECT_EQ(r.bytes, 4);
}

// Two 20 GiB files that are holes but for a few blocks are compared by reading those only.
TEST(FileCompare, PassesOverHolesOfBothWithoutReadingThem) {
    TempDir dir;
    const int64_t length = 20 * GIB;
    const std::vector<int64_t> at = {0, 4 * GIB - 1, 7 * GIB + 5, 13 * GIB, length - 1};
    std::vector<SWrite> writesA;
    std::vector<SWrite> writesB;
    for (const int64_t pos : at) {
        writesA.push_back(Flip(pos, 1));
        writesB.push_back(Flip(pos + (pos == length - 1 ? 0 : 1), 1));
    }
    const std::string a = MakeFile(dir, "a", length, true, writesA);
    const std::string b = MakeFile(dir, "b", length, true, writesB);
    CFileCompare compare(1000);
    compare.SetMapBuckets(20);
    const SResult r = RunCompare(compare, a, length, b, length);
    EXPECT_EQ(r.result, ETaskOutcome::Done);
    // A byte of data in one file and a zero in the other, then the reverse: a run of two
    // bytes each but at the end, where both files hold the same byte.
    EXPECT_EQ(r.runs, (std::vector<int64_t>{0, 4 * GIB - 1, 7 * GIB + 5, 13 * GIB}));
    EXPECT_EQ(r.bytes, 8);
    EXPECT_LT(compare.BytesRead(), 64 * MIB);
    std::vector<int64_t> map(20, 0);
    map[0] = 2;
    map[3] = 1;
    map[4] = 1;
    map[7] = 2;
    map[13] = 2;
    EXPECT_EQ(compare.Map(), map);
}

// Files that end within a block of the largest position: the last blocks stop at the end
// instead of reaching past the largest position. Of the file systems at hand only tmpfs takes
// such files (and finds no data in the last page of a file that reaches the largest position
// itself, so these end a few pages before it).
TEST(FileCompare, FilesEndingNearTheLargestPosition) {
    const int64_t length = INT64_MAX - 4 * 4096;
    std::unique_ptr<TempDir> dir;
    try {
        dir = std::make_unique<TempDir>("/dev/shm");
        dir->Sparse("probe", length);
    } catch (const std::exception&) {
        GTEST_SKIP() << "no file system here takes a file of " << length << " bytes";
    }
    const std::string a = MakeFile(*dir, "a", length, true, {Flip(length - 1000, 2)});
    const std::string b =
        MakeFile(*dir, "b", length, true, {Same(length - 1000, 2), Flip(length - 1, 1)});
    CFileCompare compare(1000);
    const SResult r = RunCompare(compare, a, length, b, length);
    EXPECT_EQ(r.result, ETaskOutcome::Done);
    EXPECT_EQ(r.runs, (std::vector<int64_t>{length - 1000, length - 1}));
    EXPECT_EQ(r.bytes, 3);
}

TEST(FileCompare, StopsShrinkingFilesAndTooManyRuns) {
    TempDir dir;
    const int64_t length = 3 * BLOCK;
    const std::string a = MakeFile(dir, "a", length, false, {});
    const std::string b =
        MakeFile(dir, "b", length, false, {Flip(1, 1), Flip(3, 1), Flip(5, 1), Flip(BLOCK, 2)});

    // Stopped before it began: it says so, whatever it found.
    {
        CPosixFile fa;
        CPosixFile fb;
        fa.OpenRead(a);
        fb.OpenRead(b);
        CFileCompare compare(1000);
        CTaskOf<ETaskOutcome> task;
        task.Start("pyx-test", [&](CTaskContext& context) {
            context.RequestStop();
            return compare.Compare(fa, length, {}, fb, length, context);
        });
        EXPECT_EQ(task.Take(), ETaskOutcome::Stopped);
    }
    // A file shorter than the length it was taken to have.
    {
        CFileCompare compare(1000);
        EXPECT_EQ(RunCompare(compare, a, length + 10, b, length + 10).result,
                  ETaskOutcome::SourceChanged);
    }
    // More runs than the limit: all are counted, none kept.
    {
        CFileCompare compare(3);
        const SResult r = RunCompare(compare, a, length, b, length);
        EXPECT_EQ(r.result, ETaskOutcome::Done);
        EXPECT_TRUE(compare.Overflowed());
        EXPECT_TRUE(r.runs.empty());
        EXPECT_EQ(compare.Runs(), 4);
        EXPECT_EQ(r.bytes, 5);
    }
    // As many as the limit: kept.
    {
        CFileCompare compare(4);
        EXPECT_EQ(RunCompare(compare, a, length, b, length).runs,
                  (std::vector<int64_t>{1, 3, 5, BLOCK}));
        EXPECT_FALSE(compare.Overflowed());
    }
}

} // namespace
