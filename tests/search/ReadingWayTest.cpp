#include "search/CContentScanner.h"
#include "search/CReadingWay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using Way = CReadingWay::Way;
constexpr int64_t MiB = int64_t{1} << 20;

// A machine on which reading and mapping a byte cost what the case says, the mapping from
// `turnAt` on what it says after the turn (as in a file whose pages came into the cache in two
// ways). A scan asks for each stretch's way and pays for it; the clock shows what it paid.
struct Machine {
    double readCost;
    double mapCostBefore;
    double mapCostAfter;
    int64_t turnAt;
    // Paid once more by the first read, as a thread's first read pays for its buffer.
    double firstReadExtra = 0;
};

struct Outcome {
    int64_t mappedBefore = 0; // bytes mapped before the turn
    int64_t mappedAfter = 0;
    int clockReads = 0;
};

// Scans the file in pieces of `piece` bytes one after the other, each with a choice of its own
// that shares what it finds with the others, or whole when `piece` is 0.
Outcome Scan(CReadingWay::Policy policy, int64_t fileLength, const Machine& machine,
             int64_t piece = 0) {
    Outcome outcome;
    double time = 0;
    const auto clock = [&] {
        ++outcome.clockReads;
        return static_cast<int64_t>(time);
    };
    CReadingWay::Shared shared;
    bool bFirstRead = true;
    const int64_t step = piece > 0 ? piece : fileLength;
    for (int64_t from = 0; from < fileLength; from += step) {
        CReadingWay way(policy, fileLength, clock, piece > 0 ? &shared : nullptr);
        const int64_t to = std::min(from + step, fileLength);
        for (int64_t at = from; at < to;) {
            const bool bMap = way.Next(at) == Way::Map;
            const int64_t end = std::min(bMap ? way.MapEnd() : at + CContentScanner::READ_SIZE, to);
            EXPECT_GT(end, at);
            if (!bMap && bFirstRead) {
                time += machine.firstReadExtra;
                bFirstRead = false;
            }
            for (int64_t pos = at; pos < end; pos += 4096) {
                const int64_t n = std::min<int64_t>(4096, end - pos);
                const bool bAfter = pos >= machine.turnAt;
                time += static_cast<double>(n) * (!bMap    ? machine.readCost
                                                  : bAfter ? machine.mapCostAfter
                                                           : machine.mapCostBefore);
                if (bMap)
                    (bAfter ? outcome.mappedAfter : outcome.mappedBefore) += n;
            }
            at = end;
        }
    }
    return outcome;
}

// What the choice does with what it measures: the share of the bytes that it maps before and
// after the turn, and how often it reads the clock (a system call each time).
TEST(ReadingWay, MapsWhereTheMachineShowsThatMappingIsCheaper) {
    constexpr int64_t GiB = 1024 * MiB;
    const struct Case {
        std::string name;
        int64_t length;
        int64_t piece; // scanned in pieces of this length, or whole when 0
        Machine machine;
        double minBefore, maxBefore, minAfter, maxAfter; // shares mapped
        int maxClockReads;
    } cases[] = {
        // Cached in huge pages: everything after the first timed reads is mapped.
        {"huge pages", GiB, 0, {0.1, 0.005, 0.005, GiB}, 0.99, 1.0, 0, 0, 100},
        // Cached in small pages: only the tries are mapped, at doubling distances.
        {"small pages", GiB, 0, {0.1, 0.2, 0.2, GiB}, 0, 0.02, 0, 0, 40},
        // The first read costs far more than the others: the cheapest read counts.
        {"small pages, a dear first read", GiB, 0, {0.1, 0.2, 0.2, GiB, 2e6}, 0, 0.02, 0, 0, 40},
        {"about the same", GiB, 0, {0.1, 0.09, 0.09, GiB}, 0, 0.02, 0, 0, 40},
        // The rest of the file sits in small pages: back to reading within a stretch.
        {"dear from the middle", GiB, 0, {0.1, 0.005, 0.2, GiB / 2}, 0.99, 1.0, 0, 0.07, 100},
        // The rest sits in huge pages: a later try finds it.
        {"cheap from the middle", GiB, 0, {0.1, 0.2, 0.005, GiB / 4}, 0, 0.05, 0.6, 1.0, 100},
        // No whole huge page beyond the first timed reads: no try, no clock.
        {"too short", 4 * MiB - 1, 0, {0.1, 0.005, 0.005, 4 * MiB}, 0, 0, 0, 0, 0},
        {"just long enough", 4 * MiB, 0, {0.1, 0.005, 0.005, 4 * MiB}, 0.49, 0.51, 0, 0, 6},
        // In pieces, as several threads scan one file: the pieces after the first go the way
        // found before them, without reading to time it again; the tries of the mapping keep
        // their doubling distances across the pieces.
        {"huge pages in pieces", GiB, 64 * MiB, {0.1, 0.005, 0.005, GiB}, 0.99, 1.0, 0, 0, 100},
        {"small pages in pieces", GiB, 64 * MiB, {0.1, 0.2, 0.2, GiB}, 0, 0.02, 0, 0, 40},
        {"dear from the middle, in pieces",
         GiB,
         64 * MiB,
         {0.1, 0.005, 0.2, GiB / 2},
         0.99,
         1.0,
         0,
         0.07,
         100},
    };
    for (const Case& c : cases) {
        const Outcome o = Scan(CReadingWay::Policy::Choose, c.length, c.machine, c.piece);
        const int64_t turn = std::min(c.machine.turnAt, c.length);
        const double before = static_cast<double>(o.mappedBefore) / static_cast<double>(turn);
        const double after = turn < c.length ? static_cast<double>(o.mappedAfter) /
                                                   static_cast<double>(c.length - turn)
                                             : 0;
        EXPECT_GE(before, c.minBefore) << c.name;
        EXPECT_LE(before, c.maxBefore) << c.name;
        EXPECT_GE(after, c.minAfter) << c.name;
        EXPECT_LE(after, c.maxAfter) << c.name;
        EXPECT_LE(o.clockReads, c.maxClockReads) << c.name;
    }
}

TEST(ReadingWay, AFixedPolicyNeitherMeasuresNorChanges) {
    const Machine huge{0.1, 0.005, 0.005, INT64_MAX};
    const Machine small{0.1, 0.2, 0.2, INT64_MAX};
    for (const Machine& machine : {huge, small}) {
        const Outcome read = Scan(CReadingWay::Policy::Read, 100 * MiB, machine);
        EXPECT_EQ(read.mappedBefore, 0);
        EXPECT_EQ(read.clockReads, 0);
        const Outcome map = Scan(CReadingWay::Policy::Map, 100 * MiB, machine);
        EXPECT_EQ(map.mappedBefore, 100 * MiB);
        EXPECT_EQ(map.clockReads, 0);
    }
}

} // namespace
