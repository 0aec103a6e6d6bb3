/*
 * Checks CFindInFile, which scans one file in the background for a ContentPattern, and
 * ParseFindText, which builds such a pattern from typed text or hex digits. Start takes a path, a
 * pattern and a length, and Wait blocks until the scan ends. After that, Done, Error, Stopped,
 * Overflowed, Progress and TakePositions report the outcome. One object is reused across several
 * Starts. An overflowed, stopped or failed scan yields no positions.
 */
#include "search/CFindInFile.h"
#include "search/FindText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t GIB = int64_t{1} << 30;

// Without O_TRUNC the file keeps its sparse length. An ASSERT failing here returns from this
// helper only.
void WriteAt(const std::string& path, int64_t at, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// A sparse file of 10 GiB with the needle planted across the scan's block and read boundaries,
// across 4 GiB, where a hole meets data, and at the very end; once in lower case.
TEST(FindInFile, FindsEveryPlantedNeedleInATenGibSparseFile) {
    TempDir dir;
    const int64_t length = 10 * GIB;
    const std::string path = dir.Sparse("big.bin", length);
    const std::string needle = "NADEL";
    const int64_t n = static_cast<int64_t>(needle.size());
    // The scan's blocks are 100000 bytes, each starting n + 1 bytes before the previous end;
    // reads are 512 KiB.
    const int64_t step = 100000 - n - 1;
    // 99998 crosses the end of the first block, and 199991 crosses the end of the second at
    // 199994. 3 × 99994 + 100000 − 5 = 399977 fills the last five bytes of block 3, which ends at
    // 399982. 524287 crosses the first 512 KiB read.
    const std::vector<int64_t> upper = {
        0,
        100000 - 2,
        step + 100000 - 3,
        3 * step + 100000 - n,
        (int64_t{1} << 19) - 1,
        4 * GIB - 2,
        8 * GIB - 3,
        8 * GIB + 4096,
        length - n,
    };
    for (const int64_t at : upper)
        WriteAt(path, at, needle);
    const int64_t lower = 6 * GIB + 12345;
    // This lowercase copy is found only when the match ignores case.
    WriteAt(path, lower, "nadel");

    CFindInFile find(1000);
    for (const bool exact : {true, false}) {
        SCOPED_TRACE(exact);
        find.Start(path, PatternOf(needle, exact), length);
        find.Wait();
        ASSERT_TRUE(find.Done());
        EXPECT_FALSE(find.Error());
        EXPECT_FALSE(find.Stopped());
        EXPECT_FALSE(find.Overflowed());
        EXPECT_EQ(find.Progress(), 1000);
        std::vector<int64_t> expected = upper;
        if (!exact) {
            // The folded pass adds lower among the nine uppercase positions, so the list is sorted
            // again.
            expected.push_back(lower);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(find.TakePositions(), expected);
    }
}

TEST(FindInFile, StopsErrsAndOverflowsWithoutPositions) {
    TempDir dir;
    const std::string big = dir.Sparse("big.bin", 10 * GIB);
    CFindInFile find(3);
    // Zeros occur at every position of the holes: far more than the limit.
    find.Start(big, PatternOf(std::string(2, '\0')), 10 * GIB);
    find.Wait();
    EXPECT_TRUE(find.Overflowed());
    EXPECT_FALSE(find.Stopped());
    EXPECT_TRUE(find.TakePositions().empty());

    // A scan long enough (a tebibyte of holes, some seconds) that the stop comes first.
    const std::string huge = dir.Sparse("huge.bin", 1024 * GIB);
    // Stop follows Start at once, well before the scan of a tebibyte can end.
    find.Start(huge, PatternOf("NADEL"), 1024 * GIB);
    find.Stop();
    find.Wait();
    EXPECT_TRUE(find.Stopped());
    EXPECT_FALSE(find.Error());
    EXPECT_FALSE(find.Overflowed());

    // A missing file reports fileNotFound through Error.
    find.Start(dir.File("missing.bin"), PatternOf("NADEL"), 0);
    find.Wait();
    ASSERT_TRUE(find.Error());
    EXPECT_EQ(find.Error()->Cause(), FileCause::fileNotFound);
    EXPECT_TRUE(find.TakePositions().empty());
}

// In text mode, bCase decides exact. Hex mode is always exact, and spaces only separate digits, so
// "4 D" gives 0x04 0x0D. Refused are an odd digit count, a non-hex digit, U+0142, more than 128
// text characters, and 258 hex digits (129 bytes).
TEST(FindText, TextOrHexBytesToThePattern) {
    struct TextCase {
        std::u32string text;
        bool hex;
        bool bCase;
        std::vector<unsigned char> bytes; // empty: refused
        bool exact;
    };
    const TextCase cases[] = {
        {U"MZ", false, false, {'M', 'Z'}, false},
        {U"MZ", false, true, {'M', 'Z'}, true},
        {U"\u20AC ä", false, false, {0x80, ' ', 0xE4}, false},
        {U"4D 5A", true, false, {0x4D, 0x5A}, true},
        {U"4d5a", true, false, {0x4D, 0x5A}, true},
        {U" 4D5A  90 ", true, false, {0x4D, 0x5A, 0x90}, true},
        {U"4 D", true, false, {0x04, 0x0D}, true},
        {U"", false, false, {}, false},
        {U"   ", true, false, {}, false},
        {U"4D5", true, false, {}, false},
        {U"4G", true, false, {}, false},
        {U"\u0142", false, false, {}, false},
        {std::u32string(128, U'x'), false, false, std::vector<unsigned char>(128, 'x'), false},
        {std::u32string(129, U'x'), false, false, {}, false},
        {std::u32string(258, U'0'), true, false, {}, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.size() << " hex " << c.hex);
        ContentPattern pattern;
        std::string message;
        const bool ok = ParseFindText(c.text, c.hex, c.bCase, pattern, message);
        EXPECT_EQ(ok, !c.bytes.empty());
        if (!ok) {
            EXPECT_FALSE(message.empty());
            continue;
        }
        // Only the first pattern.length bytes of pattern.bytes belong to the pattern.
        EXPECT_EQ(std::vector<unsigned char>(pattern.bytes.begin(),
                                             pattern.bytes.begin() + pattern.length),
                  c.bytes);
        EXPECT_EQ(pattern.exact, c.exact);
    }
}

} // namespace
