#include "overview/CByteSummary.h"
#include "overview/COverviewRows.h"
#include "overview/COverviewScan.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

constexpr int64_t MiB = int64_t{1} << 20;

// Whether the process has the file of `st` open.
bool IsOpenHere(const struct stat& st) {
    DIR* fds = ::opendir("/proc/self/fd");
    bool open = false;
    while (const dirent* entry = fds != nullptr ? ::readdir(fds) : nullptr) {
        struct stat at {};
        if (::fstatat(::dirfd(fds), entry->d_name, &at, 0) == 0 && at.st_dev == st.st_dev &&
            at.st_ino == st.st_ino)
            open = true;
    }
    if (fds != nullptr)
        ::closedir(fds);
    return open;
}

// Runs a scan of `path` on `rows` rows to its end and answers every row.
std::vector<CByteSummary> Scan(const std::string& path, int64_t length, int rows, bool bRefine,
                               int nThreads = 1) {
    COverviewScan scan;
    scan.SetRefine(bRefine);
    scan.SetThreads(nThreads);
    EXPECT_TRUE(scan.Start(path, COverviewRows(length, rows)));
    while (!scan.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(scan.IsSampled());
    std::vector<CByteSummary> found;
    scan.Collect(found);
    return found;
}

struct SExpected {
    int from; // rows [from, to)
    int to;
    EByteClass cls;
    bool exact;
};

void Expect(const std::vector<CByteSummary>& rows, const std::vector<SExpected>& expected) {
    for (const SExpected& e : expected)
        for (int y = e.from; y < e.to; ++y) {
            ASSERT_LT(static_cast<size_t>(y), rows.size());
            EXPECT_EQ(rows[static_cast<size_t>(y)].Class(), e.cls) << "row " << y;
            EXPECT_EQ(rows[static_cast<size_t>(y)].IsExact(), e.exact) << "row " << y;
        }
}

// Files of zeros, text and random bytes, and a sparse file of 100 MiB with 1 MiB of random
// data 40 % into it: what sampling alone finds, and what refining makes of it.
TEST(OverviewScanTest, SampledThenRefined) {
    TempDir dir;
    const std::string zeros = dir.Write("zeros.bin", std::vector<unsigned char>(8 * MiB, 0));
    const std::string text = dir.Write("text.txt", TextBytes(8 * MiB));
    const std::string random = dir.Write("random.bin", RandomBytes(8 * MiB, 3));
    const std::string sparse = dir.Sparse("sparse.bin", 100 * MiB, 40 * MiB, RandomBytes(MiB, 3));
    // Three bytes on seven rows: each byte read whole at once.
    const std::string tiny = dir.Write("tiny.bin", std::string("A\0\xFF", 3));
    const struct {
        const char* name;
        std::string path;
        int64_t length;
        int rows;
        std::vector<SExpected> sampled;
        std::vector<SExpected> refined;
    } cases[] = {
        {"zeros",
         zeros,
         8 * MiB,
         16,
         {{0, 16, EByteClass::Zero, false}},
         {{0, 16, EByteClass::Zero, true}}},
        {"text",
         text,
         8 * MiB,
         16,
         {{0, 16, EByteClass::Text, false}},
         {{0, 16, EByteClass::Text, true}}},
        {"random",
         random,
         8 * MiB,
         16,
         {{0, 16, EByteClass::HighEntropy, false}},
         {{0, 16, EByteClass::HighEntropy, true}}},
        // Rows of holes are known without reading them; the data row from its samples.
        {"sparse",
         sparse,
         100 * MiB,
         100,
         {{0, 40, EByteClass::Zero, true},
          {40, 41, EByteClass::HighEntropy, false},
          {41, 100, EByteClass::Zero, true}},
         {{0, 40, EByteClass::Zero, true},
          {40, 41, EByteClass::HighEntropy, true},
          {41, 100, EByteClass::Zero, true}}},
        // Small rows are read whole when sampled.
        {"random, small rows",
         random,
         8 * MiB,
         1024,
         {{0, 1024, EByteClass::HighEntropy, true}},
         {{0, 1024, EByteClass::HighEntropy, true}}},
        {"three bytes, seven rows",
         tiny,
         3,
         7,
         {{0, 3, EByteClass::Text, true},
          {3, 5, EByteClass::Zero, true},
          {5, 7, EByteClass::Binary, true}},
         {{0, 3, EByteClass::Text, true},
          {3, 5, EByteClass::Zero, true},
          {5, 7, EByteClass::Binary, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Expect(Scan(c.path, c.length, c.rows, false), c.sampled);
        Expect(Scan(c.path, c.length, c.rows, true), c.refined);
        // Rows shared out to two workers come out the same.
        Expect(Scan(c.path, c.length, c.rows, true, 2), c.refined);
    }
}

TEST(OverviewScanTest, RowsComeInAsTheyAreFound) {
    TempDir dir;
    const std::string path = dir.Write("random.bin", RandomBytes(4 * MiB, 3));
    COverviewScan scan;
    ASSERT_TRUE(scan.Start(path, COverviewRows(4 * MiB, 64)));
    std::vector<CByteSummary> rows;
    while (!scan.IsDone()) {
        scan.Collect(rows);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    scan.Collect(rows);
    // Every row comes exact in the end, whatever it was on the way.
    int exact = 0;
    ASSERT_EQ(rows.size(), 64u);
    for (const CByteSummary& row : rows)
        exact += row.IsExact() && row.Class() == EByteClass::HighEntropy ? 1 : 0;
    EXPECT_EQ(exact, 64);
    // Nothing new once everything was collected.
    EXPECT_FALSE(scan.Collect(rows));
}

TEST(OverviewScanTest, FileThatCannotBeOpenedLeavesEveryRowUnknown) {
    TempDir dir;
    COverviewScan scan;
    EXPECT_FALSE(scan.Start(dir.File("missing.bin"), COverviewRows(1000, 10)));
    EXPECT_TRUE(scan.IsDone());
    EXPECT_FALSE(scan.FileChanged());
    std::vector<CByteSummary> rows;
    scan.Collect(rows);
    ASSERT_EQ(rows.size(), 10u);
    for (const CByteSummary& row : rows)
        EXPECT_EQ(row.Class(), EByteClass::Unknown);
}

// Stopped while its workers read, the scan lets go of the file at once, whenever the workers
// come to end, and keeps the rows it had.
TEST(OverviewScanTest, StopLetsGoOfTheFileAtOnce) {
    TempDir dir;
    const std::string path = dir.Write("text.txt", TextBytes(32 * MiB));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    for (const bool bSampled : {false, true}) {
        COverviewScan scan;
        // Rows of 8 MiB, each a while in the refining.
        ASSERT_TRUE(scan.Start(path, COverviewRows(32 * MiB, 4)));
        while (bSampled && !scan.IsSampled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(IsOpenHere(st));
        scan.Stop();
        EXPECT_FALSE(IsOpenHere(st)) << bSampled;
        EXPECT_TRUE(scan.IsDone());
        EXPECT_FALSE(scan.FileChanged());
        std::vector<CByteSummary> rows;
        scan.Collect(rows);
        ASSERT_EQ(rows.size(), 4u);
        if (bSampled) {
            for (const CByteSummary& row : rows)
                EXPECT_EQ(row.Class(), EByteClass::Text);
        }
    }
}

TEST(OverviewScanTest, ChangesOfTheFileAreNoticed) {
    TempDir dir;
    const std::string path = dir.Write("grows.bin", TextBytes(1000));
    COverviewScan scan;
    ASSERT_TRUE(scan.Start(path, COverviewRows(1000, 10)));
    EXPECT_FALSE(scan.FileChanged());
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "mehr";
    }
    EXPECT_TRUE(scan.FileChanged());
    // Started again, the file as it is now is the one to compare with.
    ASSERT_TRUE(scan.Start(path, COverviewRows(1004, 10)));
    EXPECT_FALSE(scan.FileChanged());
}

// Written while its rows are refined, keeping its length: the run ends as SourceChanged at the
// next row, its rows holding for neither state of the file.
TEST(OverviewScanTest, AFileWrittenWhileScannedEndsTheRun) {
    TempDir dir;
    const std::string path = dir.Write("text.txt", TextBytes(32 * MiB));
    COverviewScan scan;
    // At normal priority: a busy machine would keep idle workers waiting.
    scan.SetBackground(false);
    // Rows of 8 MiB, each a while in the refining.
    ASSERT_TRUE(scan.Start(path, COverviewRows(32 * MiB, 4)));
    while (!scan.IsSampled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WaitForALaterChangeTime(path);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(5);
        out.put('\0');
    }
    ASSERT_FALSE(scan.IsDone()) << "the scan ended before the write: the test shows nothing";
    while (!scan.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(scan.Outcome(), ETaskOutcome::SourceChanged);

    // Read to its end unwritten, it is done.
    ASSERT_TRUE(scan.Start(path, COverviewRows(32 * MiB, 4)));
    while (!scan.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(scan.Outcome(), ETaskOutcome::Done);
}

} // namespace
