/*
 * Exercises CMarkCollector, which gathers int64 positions in batches through Append up to a limit
 * set at construction and hands them out once through TakePositions. Passing the limit drops every
 * position, frees the memory and reports both Overflowed and Stopped. Collect runs a scan callback
 * and turns its outcome into an optional CFileError, and the positions are kept only when the scan
 * succeeds.
 */
#include "doc/CMarkCollector.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(MarkCollector, KeepsPositionsUpToItsLimitThenDropsThemAndStopsTheScan) {
    // With a limit of 6, the first round adds five positions, one short of overflowing.
    CMarkCollector collector(6);
    const int64_t first[] = {1, 2, 3};
    const int64_t second[] = {4, 5};
    collector.Append(first, 3);
    collector.Append(second, 2);
    // A null batch is expected to add nothing, even with a count that would pass the limit.
    collector.Append(nullptr, 7);
    EXPECT_FALSE(collector.Overflowed());
    EXPECT_FALSE(collector.Stopped());
    EXPECT_EQ(collector.TakePositions(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    // TakePositions empties the collector, so a second call returns nothing.
    EXPECT_TRUE(collector.TakePositions().empty());

    collector.Append(first, 3);
    collector.Append(second, 2);
    const int64_t third[] = {6, 7};
    // Seven positions pass the limit of six, so all are dropped, the held memory falls to zero and
    // later appends are ignored.
    collector.Append(third, 2);
    EXPECT_TRUE(collector.Overflowed());
    EXPECT_TRUE(collector.Stopped());
    EXPECT_EQ(collector.HeldBytes(), 0U);
    collector.Append(first, 3);
    EXPECT_TRUE(collector.TakePositions().empty());

    EXPECT_GE(CMarkCollector::DefaultLimit(), 1000000U);
}

// A list that doubles as it grows would hold up to twice the limit; the collector holds its
// positions and at most one run of room beyond them, up to the limit and when it overflows.
TEST(MarkCollector, HoldsNoMoreThanItsPositionsAndOneRun) {
    constexpr size_t RUN = CMarkCollector::RUN_POSITIONS;
    // Two and a half runs, so the loop crosses run boundaries and stops partway into a run.
    const size_t limit = 2 * RUN + RUN / 2;
    CMarkCollector collector(limit);
    // An odd batch size makes batches straddle run boundaries instead of filling runs exactly.
    std::vector<int64_t> batch(4099);
    int64_t next = 0;
    size_t count = 0;
    while (count + batch.size() <= limit) {
        std::iota(batch.begin(), batch.end(), next);
        collector.Append(batch.data(), batch.size());
        next += static_cast<int64_t>(batch.size());
        count += batch.size();
        // The bound allows at most one run of room beyond the positions: after the first batch,
        // 4099 positions may hold (4099 + RUN) * 8 bytes.
        ASSERT_LE(collector.HeldBytes(), (count + RUN) * sizeof(int64_t)) << count;
    }
    const std::vector<int64_t> positions = collector.TakePositions();
    ASSERT_EQ(positions.size(), count);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(positions[i], static_cast<int64_t>(i));
    EXPECT_EQ(collector.HeldBytes(), 0U);
    EXPECT_FALSE(collector.Overflowed());
}

// Positions found before a failure are no marks; a failure that names no file error is a
// general one on the path, and running out of memory is an overflow.
TEST(MarkCollector, AFailedScanLeavesNoPositions) {
    const int64_t found[] = {10, 20};
    struct FailCase {
        const char* name;
        std::function<bool(CMarkCollector&, std::optional<CFileError>&)> scan;
        std::optional<FileCause> cause;
        bool overflow;
    };
    // Each scan appends the same two positions before ending, so only the outcome decides whether
    // they survive.
    const FailCase cases[] = {
        {"success",
         [&](CMarkCollector& c, std::optional<CFileError>&) {
             c.Append(found, 2);
             return true;
         },
         std::nullopt, false},
        {"read error",
         [&](CMarkCollector& c, std::optional<CFileError>& error) {
             c.Append(found, 2);
             error.emplace(FileCause::hardIO, "/f");
             return false;
         },
         FileCause::hardIO, false},
        {"failure without an error",
         [&](CMarkCollector& c, std::optional<CFileError>&) {
             c.Append(found, 2);
             return false;
         },
         FileCause::genericException, false},
        {"out of memory",
         [&](CMarkCollector& c, std::optional<CFileError>&) -> bool {
             c.Append(found, 2);
             throw std::bad_alloc();
         },
         std::nullopt, true},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMarkCollector collector(100);
        // The scan gets Collect's error slot to fill. A false return with the slot empty becomes a
        // general error on the path, and a bad_alloc becomes an overflow with no error.
        const std::optional<CFileError> error = collector.Collect(
            "/f", [&](std::optional<CFileError>& e) { return c.scan(collector, e); });
        ASSERT_EQ(error.has_value(), c.cause.has_value());
        if (error) {
            EXPECT_EQ(error->Cause(), *c.cause);
            EXPECT_EQ(error->Path(), "/f");
        }
        EXPECT_EQ(collector.Overflowed(), c.overflow);
        const std::vector<int64_t> kept =
            !c.cause && !c.overflow ? std::vector<int64_t>{10, 20} : std::vector<int64_t>{};
        EXPECT_EQ(collector.TakePositions(), kept);
    }
}

} // namespace
