#include "overview/COverviewRows.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int64_t MAX = std::numeric_limits<int64_t>::max();

// Every row holds at least one byte, the first starts at 0 and the last ends at the length;
// a file at least as long as the rows are many is cut into rows that follow each other without
// gap or overlap, and the rows said to hold a byte are those whose range holds it.
void CheckRows(const COverviewRows& rows) {
    const int n = rows.Rows();
    const int64_t length = rows.Length();
    ASSERT_GT(n, 0);
    EXPECT_EQ(rows.RowStart(0), 0);
    EXPECT_EQ(rows.RowEnd(n - 1), length);
    EXPECT_EQ(rows.LastRowOf(length - 1), n - 1);
    for (int y = 0; y < n; ++y) {
        const int64_t start = rows.RowStart(y);
        const int64_t end = rows.RowEnd(y);
        ASSERT_LT(start, end) << "row " << y;
        ASSERT_LE(end, length) << "row " << y;
        if (length >= n && y + 1 < n) {
            ASSERT_EQ(end, rows.RowStart(y + 1)) << "row " << y;
        }
        if (length < n) {
            ASSERT_EQ(end, start + 1) << "row " << y;
        }
        for (const int64_t pos : {start, end - 1}) {
            ASSERT_LE(rows.FirstRowOf(pos), y) << "row " << y << ", byte " << pos;
            ASSERT_GE(rows.LastRowOf(pos), y) << "row " << y << ", byte " << pos;
            // The rows named for a byte are exactly those that hold it.
            const int first = rows.FirstRowOf(pos);
            const int last = rows.LastRowOf(pos);
            ASSERT_LE(rows.RowStart(first), pos);
            ASSERT_GT(rows.RowEnd(last), pos);
            if (first > 0) {
                ASSERT_LE(rows.RowEnd(first - 1), pos);
            }
            if (last + 1 < n) {
                ASSERT_GT(rows.RowStart(last + 1), pos);
            }
        }
    }
}

TEST(OverviewRowsTest, RowsCoverTheFileForEveryLengthAndHeight) {
    const struct {
        int64_t length;
        int rows;
    } cases[] = {
        {10, 3},      {1000, 1000},   {1001, 1000},
        {999, 1000},  {1, 5},         {7, 1},
        {3, 7},       {1, 1},         {(int64_t{1} << 40) + 3, 1000},
        {MAX, 1080},  {MAX, 1},       {MAX - 1, 997},
        {MAX, 32767}, {32766, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes, " << c.rows << " rows");
        CheckRows(COverviewRows(c.length, c.rows));
    }
}

TEST(OverviewRowsTest, RowsOfSmallFiles) {
    // Ten bytes on three rows: the later rows take the extra byte.
    const COverviewRows ten(10, 3);
    EXPECT_EQ((std::vector<int64_t>{ten.RowStart(0), ten.RowStart(1), ten.RowStart(2)}),
              (std::vector<int64_t>{0, 3, 6}));
    EXPECT_EQ(ten.RowEnd(2), 10);
    EXPECT_EQ(ten.LastRowOf(5), 1);
    // Three bytes on seven rows: each byte has two or three rows of its own.
    const COverviewRows three(3, 7);
    std::vector<int64_t> starts;
    for (int y = 0; y < 7; ++y)
        starts.push_back(three.RowStart(y));
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(three.FirstRowOf(1), 3);
    EXPECT_EQ(three.LastRowOf(1), 4);
    EXPECT_EQ(three.FirstRowOf(2), 5);
    EXPECT_EQ(three.LastRowOf(2), 6);
    // The last row of the largest file ends at its last byte.
    const COverviewRows huge(MAX, 1080);
    EXPECT_EQ(huge.LastRowOf(MAX - 1), 1079);
    // MAX * 1079 / 1080, formed without overflow: MAX = 1080 q + r.
    EXPECT_EQ(huge.RowStart(1079), MAX / 1080 * 1079 + MAX % 1080 * 1079 / 1080);
    // Nothing to map: an empty file, or a strip without height.
    EXPECT_TRUE(COverviewRows(0, 100).IsEmpty());
    EXPECT_TRUE(COverviewRows(100, 0).IsEmpty());
    EXPECT_TRUE(COverviewRows(-5, 100).IsEmpty());
}

TEST(OverviewRowsTest, PositionsAndRangesFlagTheirRows) {
    const COverviewRows rows(100, 10);
    // Positions before the start and from the end on are not in the file.
    EXPECT_EQ(FlaggedRows(rows.RowsHolding({-5, 0, 15, 19, 99, 100, 200})),
              (std::vector<int>{0, 1, 9}));
    EXPECT_EQ(FlaggedRows(rows.RowsHolding({})), std::vector<int>{});
    const struct {
        std::vector<SByteRange> ranges;
        std::vector<int> rows;
    } cases[] = {
        {{{5, 10}}, {0, 1}},
        {{{10, 10}}, {1}},
        {{{95, MAX}}, {9}},        // a length past the largest position
        {{{MAX, MAX}}, {}},        // wholly beyond the end
        {{{-10, 15}}, {0}},        // begins before the start
        {{{50, 0}, {60, -3}}, {}}, // empty
        {{{70, 1}, {20, 15}}, {2, 3, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlaggedRows(rows.RowsCovering(c.ranges)), c.rows);
    // A byte of a short file flags each of its rows.
    EXPECT_EQ(FlaggedRows(COverviewRows(3, 7).RowsCovering({{1, 1}})), (std::vector<int>{3, 4}));
    EXPECT_EQ(FlaggedRows(COverviewRows(3, 7).RowsHolding({2})), (std::vector<int>{5, 6}));
}

TEST(OverviewRowsTest, HundredThousandMarksOfTheLargestFile) {
    const COverviewRows rows(MAX, 1080);
    std::mt19937_64 random(7);
    std::vector<int64_t> marks(100000);
    for (int64_t& mark : marks)
        mark = static_cast<int64_t>(random() % static_cast<uint64_t>(MAX));
    // Crowded into a few rows as well as spread over all.
    for (int i = 0; i < 1000; ++i)
        marks.push_back(rows.RowStart(500) + i);
    std::sort(marks.begin(), marks.end());
    std::vector<unsigned char> expected(1080, 0);
    for (const int64_t mark : marks)
        expected[static_cast<size_t>(rows.LastRowOf(mark))] = 1;
    EXPECT_EQ(rows.RowsHolding(marks), expected);
}

} // namespace
