#include "search/CContentPass.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

SearchHit Hit(const TempDir& dir, const std::string& name) {
    SearchHit hit;
    hit.name = name;
    hit.directory = dir.Path() + "/";
    return hit;
}

// Waits for the end of the pass, collecting its results by index.
std::map<size_t, CContentPass::Result> Collect(CContentPass& pass) {
    std::map<size_t, CContentPass::Result> results;
    std::vector<CContentPass::Result> taken;
    for (;;) {
        const bool finished = pass.Finished();
        pass.TakeResults(taken);
        for (CContentPass::Result& r : taken) {
            const size_t index = r.index;
            EXPECT_TRUE(results.emplace(index, std::move(r)).second) << "one result per file";
        }
        if (finished)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pass.Wait();
    return results;
}

// Holds every scan at its start until opened or until the pass stops; records the paths
// scanned.
class CScanGate {
public:
    CContentPass::ScanFn Scanner() {
        return [this](const std::string& path, const ContentPattern& pattern,
                      const std::atomic<int>& state, IPositionSink& sink,
                      std::optional<CFileError>& error) {
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_scanned.push_back(path);
            }
            ++m_nReached;
            while (!m_bOpen && state.load() != SEARCH_STOPPING)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return CSuchen::ScanContent(path, pattern, state, sink, error);
        };
    }
    void WaitReached(int n) const {
        while (m_nReached < n)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::atomic<int> m_nReached{0};
    std::atomic<bool> m_bOpen{false};
    std::mutex m_lock;
    std::vector<std::string> m_scanned;
};

TEST(ContentPass, CountsEveryFileOnSeveralWorkersWhileFilesAreStillAdded) {
    TempDir dir;
    constexpr size_t FILES = 300;
    std::string content;
    for (size_t i = 0; i < FILES; ++i) {
        content.assign(i % 7, 'x');
        for (size_t k = 0; k < i % 4; ++k)
            content += "key-";
        dir.Write("f" + std::to_string(i), content);
    }
    const auto expected = [](size_t i) { return static_cast<int64_t>(i % 4); };
    // More workers than the pass would hold in all (workers and readers in reserve) too.
    for (const unsigned workers : {1U, 2U, 5U, CContentPass::MAX_WORKERS + 4}) {
        CContentPass pass;
        pass.SetWorkers(workers);
        std::atomic<int> nEnds{0};
        std::atomic<bool> bFinishedAtEnd{false};
        pass.SetFinishedFn([&] {
            bFinishedAtEnd = pass.Finished();
            ++nEnds;
        });
        pass.Start(PatternOf("key"));
        for (size_t i = 0; i < FILES; ++i) {
            pass.Add(Hit(dir, "f" + std::to_string(i)));
            if (i == FILES / 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(pass.Added(), FILES);
        pass.EndInput();
        const auto results = Collect(pass);
        ASSERT_EQ(results.size(), FILES) << workers;
        for (const auto& [i, r] : results) {
            EXPECT_FALSE(r.error) << i;
            EXPECT_EQ(r.count, expected(i)) << i << " with " << workers << " workers";
        }
        EXPECT_EQ(pass.Done(), FILES);
        EXPECT_FALSE(pass.CurrentName().empty());
        EXPECT_EQ(nEnds, 1) << "told once, by the last worker, with " << workers;
        EXPECT_TRUE(bFinishedAtEnd);
    }
}

// Drops the file's pages from the page cache; false when some stay (a file system kept in
// memory, or pages the kernel would not let go).
bool Evict(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    void* map = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    bool gone = map != MAP_FAILED;
    if (gone) {
        std::vector<unsigned char> resident(
            static_cast<size_t>((size + ::sysconf(_SC_PAGESIZE) - 1) / ::sysconf(_SC_PAGESIZE)));
        gone =
            ::mincore(map, static_cast<size_t>(size), resident.data()) == 0 &&
            std::none_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
        ::munmap(map, static_cast<size_t>(size));
    }
    ::close(fd);
    return gone;
}

// Files in the page cache are read by the workers alone; once files come from the disk, the
// readers in reserve join, and every count is the same either way.
TEST(ContentPass, ReadersJoinWhenTheFilesComeFromTheDisk) {
    TempDir dir;
    constexpr size_t FILES = 48;
    const size_t fileSize = 2 * static_cast<size_t>(CContentPass::FROM_DISK) / FILES;
    for (size_t i = 0; i < FILES; ++i) {
        std::string content(fileSize, '.');
        for (size_t k = 0; k < i % 5; ++k)
            content.replace(k * 1000, 3, "key");
        dir.Write("f" + std::to_string(i), content);
    }
    for (const bool bCold : {false, true}) {
        SCOPED_TRACE(bCold ? "from the disk" : "in the page cache");
        if (bCold) {
            for (size_t i = 0; i < FILES; ++i)
                if (!Evict(dir.File("f" + std::to_string(i))))
                    GTEST_SKIP() << "the page cache keeps the files of " << dir.Path();
        }
        CContentPass pass;
        pass.SetWorkers(1);
        pass.Start(PatternOf("key"));
        for (size_t i = 0; i < FILES; ++i)
            pass.Add(Hit(dir, "f" + std::to_string(i)));
        pass.EndInput();
        const auto results = Collect(pass);
        ASSERT_EQ(results.size(), FILES);
        for (const auto& [i, r] : results)
            EXPECT_EQ(r.count, static_cast<int64_t>(i % 5)) << i;
        EXPECT_EQ(pass.ReadsFromDisk(), bCold);
    }
}

TEST(ContentPass, FileErrorsComeBackAsResultsAndThePassGoesOn) {
    TempDir dir;
    dir.Write("a", "key");
    std::filesystem::create_directory(dir.File("d"));
    dir.Write("c", "key key");
    CContentPass pass;
    pass.Start(PatternOf("key"));
    for (const char* name : {"a", "gone", "d", "c"})
        pass.Add(Hit(dir, name));
    pass.EndInput();
    const auto results = Collect(pass);
    ASSERT_EQ(results.size(), 4U);
    EXPECT_EQ(results.at(0).count, 1);
    ASSERT_TRUE(results.at(1).error);
    EXPECT_EQ(results.at(1).error->Cause(), FileCause::fileNotFound);
    EXPECT_EQ(results.at(1).error->Path(), dir.File("gone"));
    ASSERT_TRUE(results.at(2).error);
    EXPECT_EQ(results.at(2).error->Cause(), FileCause::accessDenied);
    EXPECT_FALSE(results.at(3).error);
    EXPECT_EQ(results.at(3).count, 2);
}

TEST(ContentPass, AnEmptyPassEndsAtOnce) {
    CContentPass pass;
    pass.SetWorkers(3);
    pass.Start(PatternOf("key"));
    pass.EndInput();
    EXPECT_TRUE(Collect(pass).empty());
    EXPECT_EQ(pass.Done(), 0U);
    EXPECT_EQ(pass.CurrentName(), "");
}

TEST(ContentPass, StopEndsEveryWorkerAndFilesNotBegunGiveNoResult) {
    TempDir dir;
    for (int i = 0; i < 6; ++i)
        dir.Write("f" + std::to_string(i), "key");
    CScanGate gate;
    CContentPass pass(gate.Scanner());
    pass.SetWorkers(2);
    std::atomic<int> nEnds{0};
    pass.SetFinishedFn([&] { ++nEnds; });
    pass.Start(PatternOf("key"));
    for (int i = 0; i < 6; ++i)
        pass.Add(Hit(dir, "f" + std::to_string(i)));
    // Fewer than a batch: the workers start on them when told.
    pass.Flush();
    gate.WaitReached(2);
    pass.Stop();
    EXPECT_TRUE(pass.Stopped());
    // Input that was never ended does not keep a stopped pass from finishing.
    const auto results = Collect(pass);
    ASSERT_EQ(results.size(), 2U);
    for (const auto& [i, r] : results) {
        EXPECT_LT(i, 2U) << "the files are taken in the order they were added";
        EXPECT_EQ(r.count, 0) << "stopped before its first block";
        EXPECT_FALSE(r.error);
    }
    EXPECT_EQ(gate.m_scanned.size(), 2U);
    EXPECT_EQ(nEnds, 1) << "a stopped pass tells its end too";
}

TEST(ContentPass, DestroyingARunningPassStopsAndJoinsItsWorkers) {
    TempDir dir;
    dir.Write("a", "key");
    dir.Write("b", "key");
    CScanGate gate;
    {
        CContentPass pass(gate.Scanner());
        pass.SetWorkers(2);
        pass.Start(PatternOf("key"));
        pass.Add(Hit(dir, "a"));
        pass.Add(Hit(dir, "b"));
        pass.Flush();
        gate.WaitReached(2);
    }
    // Never started, or waiting for input that never comes.
    { CContentPass idle; }
    {
        CContentPass waiting;
        waiting.Start(PatternOf("key"));
    }
    EXPECT_EQ(gate.m_nReached.load(), 2);
}

// A file just big enough to be looked for under other names, holding "key" once, as "big",
// its symbolic link "link" and its hard link "hard"; answers its path.
std::string WriteBigUnderThreeNames(const TempDir& dir) {
    const std::string filler(static_cast<size_t>(CScannedFiles::MIN_SHARED_SIZE), '.');
    const std::string big = dir.Write("big", "key" + filler);
    std::filesystem::create_symlink("big", dir.File("link"));
    std::filesystem::create_hard_link(big, dir.File("hard"));
    return big;
}

TEST(ContentPass, AFileUnderTwoNamesIsReadOnceWhenBigEnough) {
    TempDir dir;
    const std::string big = WriteBigUnderThreeNames(dir);
    dir.Write("small", "key");
    std::filesystem::create_symlink("small", dir.File("smalllink"));
    CScanGate gate;
    gate.m_bOpen = true;
    CContentPass pass(gate.Scanner());
    pass.SetWorkers(1);
    pass.Start(PatternOf("key"));
    for (const char* name : {"big", "link", "hard"})
        pass.Add(Hit(dir, name));
    pass.Add(Hit(dir, "small"));
    pass.Add(Hit(dir, "smalllink"));
    pass.EndInput();
    const auto results = Collect(pass);
    ASSERT_EQ(results.size(), 5U);
    for (const auto& [i, r] : results)
        EXPECT_EQ(r.count, 1) << i;
    EXPECT_EQ(gate.m_scanned,
              (std::vector<std::string>{big, dir.File("small"), dir.File("smalllink")}));

    // The pass's own scanner learns a file's identity from the open file: every name still
    // gets the count, and the size and time of what it names.
    const auto bigSize = static_cast<int64_t>(std::filesystem::file_size(big));
    for (const unsigned workers : {1U, 2U}) {
        CContentPass own;
        own.SetWorkers(workers);
        own.Start(PatternOf("key"));
        for (const char* name : {"big", "link", "hard", "small", "smalllink"})
            own.Add(Hit(dir, name));
        own.EndInput();
        const auto counted = Collect(own);
        ASSERT_EQ(counted.size(), 5U) << workers;
        for (const auto& [i, r] : counted) {
            EXPECT_EQ(r.count, 1) << i;
            EXPECT_EQ(r.size, i < 3 ? bigSize : 3) << i;
            EXPECT_NE(r.modified, 0) << i;
        }
    }
}

TEST(ContentPass, TwoWorkersMeetingOneFileUnderTwoNamesReadItOnce) {
    TempDir dir;
    WriteBigUnderThreeNames(dir);
    for (const bool stop : {false, true}) {
        CScanGate gate;
        CContentPass pass(gate.Scanner());
        pass.SetWorkers(2);
        pass.Start(PatternOf("key"));
        for (const char* name : {"big", "link", "hard"})
            pass.Add(Hit(dir, name));
        pass.EndInput();
        // The other worker meets the file under another name while the first one reads it.
        gate.WaitReached(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (stop)
            pass.Stop();
        gate.m_bOpen = true;
        const auto results = Collect(pass);
        if (stop) {
            // The pass ends: a worker waiting for the other's count is let go. The file being
            // read gives a result; the other worker's only if it had begun before the stop
            // (then the released file is its own to read, and the stop ends that read too).
            EXPECT_GE(results.size(), 1U);
            EXPECT_LE(results.size(), 2U);
            for (const auto& [i, r] : results) {
                EXPECT_FALSE(r.error) << i;
                EXPECT_EQ(r.count, 0) << i << " stopped before its first block";
            }
            continue;
        }
        EXPECT_EQ(gate.m_scanned.size(), 1U);
        ASSERT_EQ(results.size(), 3U);
        for (const auto& [i, r] : results)
            EXPECT_EQ(r.count, 1) << i;
    }
}

} // namespace
