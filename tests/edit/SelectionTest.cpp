/*
 * Tests CSelection, which is built from an anchor and a caret in either order and covers the
 * half-open range [Start, End), and BetweenMarks, which sets a selection to the span between the
 * marks around a position.
 */
#include "edit/CSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SelectionTest, RangeWhicheverWayItWasChosen) {
    struct Case {
        int64_t anchor;
        int64_t caret;
        int64_t start;
        int64_t length;
    };
    // Positions beyond 4 GiB, as a selection across pages of a large file has them.
    const Case cases[] = {
        {10, 14, 10, 4},
        {14, 10, 10, 4},
        {7, 7, 7, 0},
        {0, int64_t{5} << 32, 0, int64_t{5} << 32},
        {(int64_t{5} << 32) + 1, 4294967295, 4294967295, (int64_t{4} << 32) + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor << " to " << c.caret);
        const CSelection sel(c.anchor, c.caret);
        EXPECT_EQ(sel.Start(), c.start);
        EXPECT_EQ(sel.Length(), c.length);
        EXPECT_EQ(sel.End(), c.start + c.length);
        EXPECT_EQ(sel.IsEmpty(), c.length == 0);
        // Half-open: the start is inside only if the range has bytes, and the end and the byte
        // before the start never are.
        EXPECT_EQ(sel.Contains(c.start), c.length > 0);
        EXPECT_FALSE(sel.Contains(c.start + c.length));
        EXPECT_FALSE(sel.Contains(c.start - 1));
    }
    // Range takes a start and a length, the constructor two ends: 100 and 16 equal 100 to 116.
    EXPECT_EQ(CSelection::Range(100, 16), CSelection(100, 116));
}

TEST(SelectionTest, BetweenMarks) {
    // Sorted marks with 20 twice and a last mark beyond 4 GiB.
    const std::vector<int64_t> marks = {10, 20, 20, 30, int64_t{6} << 32};
    struct Case {
        int64_t pos;
        bool found;
        int64_t start;
        int64_t end;
    };
    const Case cases[] = {
        {5, false, 0, 0},   // no mark before
        {10, true, 10, 20}, // on a mark
        {19, true, 10, 20},
        {20, true, 20, 30}, // a duplicate counts once
        {29, true, 20, 30},
        {31, true, 30, int64_t{6} << 32},
        {int64_t{6} << 32, false, 0, 0}, // the last mark has none after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        // A preset selection that must stay as it is whenever no span is found.
        CSelection sel(1, 2);
        EXPECT_EQ(CSelection::BetweenMarks(marks, c.pos, sel), c.found);
        EXPECT_EQ(sel, c.found ? CSelection(c.start, c.end) : CSelection(1, 2));
    }
    CSelection sel;
    // Without marks no span is found.
    EXPECT_FALSE(CSelection::BetweenMarks({}, 0, sel));
}

} // namespace
