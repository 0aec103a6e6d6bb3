#include "search/CContentPass.h"
#include "search/CSearchState.h"
#include "search/CSearchWalk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Row {
    std::string path;
    int64_t size;
    bool operator==(const Row&) const = default;
};

// Takes the rows as the window does, a batch at a time, until the walk has ended.
std::vector<Row> TakeAll(CSearchWalk& walk) {
    std::vector<Row> rows;
    std::vector<SearchHit> batch;
    for (;;) {
        const bool finished = walk.Finished();
        batch.clear();
        walk.TakeRows(batch);
        for (const SearchHit& hit : batch)
            rows.push_back({hit.directory + hit.name, hit.size});
        if (finished)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    walk.Wait();
    return rows;
}

// The rows in the walk's order: each file once, whether reported for several patterns or met
// again through an overlapping directory of the list; empty files never; sizes left to the pass
// when asked. The pass gets every row under the row's index, and the end of the input.
TEST(SearchWalk, MakesEachFileARowOnceAndFeedsThePassInTheSameOrder) {
    TempDir tmp;
    const std::string root = tmp.Path() + "/";
    tmp.Write("a.txt", "aa");
    tmp.Write("empty.txt", "");
    std::filesystem::create_directory(tmp.File("sub"));
    tmp.Write("sub/b.txt", "bbb");
    // Names that differ in case only are two files, as the file system has them.
    tmp.Write("sub/B.txt", "BBBB");
    tmp.Write("sub/c.doc", "c");
    const struct Case {
        std::string name;
        std::vector<std::string> patterns;
        std::vector<std::string> directories;
        bool bStamps;
        std::vector<Row> rows; // in any order of the listing within a directory
    } cases[] = {
        {"every file",
         {},
         {tmp.Path()},
         true,
         {{root + "a.txt", 2},
          {root + "sub/B.txt", 4},
          {root + "sub/b.txt", 3},
          {root + "sub/c.doc", 1}}},
        {"two patterns for one file",
         {"*.txt", "a.*"},
         {tmp.Path()},
         true,
         {{root + "a.txt", 2}, {root + "sub/B.txt", 4}, {root + "sub/b.txt", 3}}},
        {"overlapping directories",
         {"*.txt"},
         {tmp.Path(), tmp.File("sub")},
         true,
         {{root + "a.txt", 2}, {root + "sub/B.txt", 4}, {root + "sub/b.txt", 3}}},
        {"sizes left to the pass",
         {"*.doc"},
         {tmp.File("sub"), tmp.Path()},
         false,
         {{root + "sub/c.doc", -1}}},
    };
    for (const Case& c : cases) {
        std::map<std::string, int64_t> ids;
        for (size_t i = 0; i < c.rows.size(); ++i)
            ids[c.rows[i].path] = static_cast<int64_t>(i + 1);
        // Each file counts as its number, so that a result shows which file it came from.
        CContentPass pass([&](const std::string& path, const ContentPattern&,
                              const std::atomic<int>&, IPositionSink& sink,
                              std::optional<CFileError>&) {
            sink.Append(nullptr, static_cast<size_t>(ids[path]));
            return true;
        });
        ContentPattern pattern;
        pattern.length = 1;
        pass.Start(pattern);
        CSearchWalk walk;
        walk.Start({c.patterns, c.directories, true, c.bStamps}, &pass);
        std::vector<Row> rows = TakeAll(walk);
        std::vector<Row> sorted = rows;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Row& a, const Row& b) { return a.path < b.path; });
        EXPECT_EQ(sorted, c.rows) << c.name;

        while (!pass.Finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<CContentPass::Result> results;
        pass.TakeResults(results);
        ASSERT_EQ(results.size(), rows.size()) << c.name;
        for (const CContentPass::Result& result : results)
            EXPECT_EQ(result.count, ids[rows[result.index].path]) << c.name;
    }
}

// Cancelled before it starts, the walk visits nothing: one file that it would find is enough.
TEST(SearchWalk, CancelEndsTheWalkAndThePassInput) {
    TempDir tmp;
    tmp.Write("f", "x");
    CContentPass pass;
    ContentPattern pattern;
    pattern.length = 1;
    pattern.bytes[0] = 'x';
    pass.Start(pattern);
    CSearchWalk walk;
    std::atomic<int> nFinished{0};
    walk.SetFinishedFn([&] { ++nFinished; });
    walk.Cancel();
    walk.Start({{}, {tmp.Path(), tmp.Path()}, true, true}, &pass);
    EXPECT_TRUE(TakeAll(walk).empty());
    EXPECT_EQ(nFinished, 1);
    EXPECT_TRUE(walk.Cancelled());
    pass.Wait();
    EXPECT_TRUE(pass.Finished());
}

} // namespace
