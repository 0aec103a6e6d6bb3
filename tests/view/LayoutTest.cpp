/*
 * Checks CViewLayout, which turns character metrics, the file length and the client size into a
 * page's address, hex and character fields. The tests cover the field widths, bytes per line and
 * lines, the field rectangles, the field a point hits, and cell and file positions. Every test
 * sets the metrics and the address digits before CalcLayout.
 */
#include "doc/CPyxwellDoc.h"
#include "view/CViewLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The expected results for one client size: the address width, the character field's count and
// pixel width, bytes per line and lines.
struct LayoutCase {
    int width;
    int height;
    bool adrHex;
    int adrWidth;
    int ascChars;
    int ascWidth;
    int bytesPerLine;
    int lines;
};

// Character width 8 and height 13, a file of 100,000 bytes (6 decimal, 5 hex digits).
const LayoutCase LAYOUT_CASES[] = {
    {800, 600, false, 57, 20, 169, 20, 25},
    {800, 600, true, 49, 20, 169, 20, 25},
    // The bytes per line do not grow steadily with the width; the character field is sized
    // for n characters, not for the bytes per line.
    {777, 600, false, 57, 19, 161, 20, 25},
    {778, 600, false, 57, 20, 169, 19, 25},
    {811, 600, false, 57, 20, 169, 21, 25},
    // The smallest window with one byte and one line, and one pixel less each way.
    {131, 41, false, 57, 0, 9, 1, 1},
    {130, 41, false, 57, 0, 9, 0, 0},
    {131, 40, false, 57, 0, 9, 0, 0},
    {0, 0, false, 57, -2, -7, 0, 0},
    // More than 99 lines, and so many that the page would exceed what the document holds.
    {800, 10000, false, 57, 20, 169, 20, 434},
    {800, 100000, false, 57, 20, 169, 20, static_cast<int>(MAX_PAGE_BYTES) / 20},
};

TEST(ViewLayout, LinesAndBytesPerLineFollowTheClientArea) {
    // In the table the address field is 8 × digits + 9 pixels wide, so 6 decimal digits give 57
    // and 5 hex digits 49. The character field is 8 × chars + 9, so 20 gives 169, 0 gives 9 and -2
    // gives -7. Lines are (height - 18) / 23, from 10-pixel margins and lines of 21 with gaps of
    // 2: 600 gives 25, 41 one line and 40 none.
    for (const LayoutCase& c : LAYOUT_CASES) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " hex " << c.adrHex);
        CViewLayout layout;
        layout.SetMetrics(8, 13);
        layout.CalcDigits(100000);
        layout.CalcLayout(c.width, c.height, c.adrHex);
        EXPECT_EQ(layout.GetAdrWidth(), c.adrWidth);
        EXPECT_EQ(layout.GetAscChars(), c.ascChars);
        EXPECT_EQ(layout.GetAscWidth(), c.ascWidth);
        EXPECT_EQ(layout.GetBytesPerLine(), c.bytesPerLine);
        EXPECT_EQ(layout.GetLines(), c.lines);
        // A page holds bytes per line × lines and never more than MAX_PAGE_BYTES, so the last row
        // caps the lines at MAX_PAGE_BYTES / 20.
        EXPECT_EQ(layout.GetPageBytes(), static_cast<uint32_t>(c.bytesPerLine * c.lines));
        EXPECT_LE(layout.GetPageBytes(), MAX_PAGE_BYTES);
        // Cell width and line height come from the 8 × 13 metrics whatever the client size.
        EXPECT_EQ(layout.GetCellWidth(), 25);
        EXPECT_EQ(layout.GetLineHeight(), 21);
    }
}

TEST(ViewLayout, AddressDigitsAreThoseOfTheFileLengthAtLeastThree) {
    struct DigitCase {
        int64_t length;
        int dec;
        int hex;
    };
    // The digits are those of the length, with three at least. 999 has 3 and 1000 has 4. 4095 is
    // 0xFFF with 3 hex digits, 4096 is 0x1000 with 4, and 100000 is 0x186A0 with 5.
    const DigitCase cases[] = {
        {0, 3, 3},      {999, 3, 3},         {1000, 4, 3},
        {4095, 4, 3},   {4096, 4, 4},        {1048576, 7, 6},
        {100000, 6, 5}, {INT64_MAX, 19, 16}, {999999999999999999LL, 18, 15},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(c.length);
        CViewLayout layout;
        layout.CalcDigits(c.length);
        EXPECT_EQ(layout.GetAdrDigitsDec(), c.dec);
        EXPECT_EQ(layout.GetAdrDigitsHex(), c.hex);
    }
}

class ViewLayoutAt800 : public testing::Test {
protected:
    void SetUp() override {
        m_layout.SetMetrics(8, 13);
        m_layout.CalcDigits(100000);
        m_layout.CalcLayout(800, 600, false);
    }
    CViewLayout m_layout;
};

TEST_F(ViewLayoutAt800, FieldsLieInRowsAndColumnsWithTheirGaps) {
    EXPECT_EQ(m_layout.AdrRect(0), (CFieldRect{10, 10, 67, 31}));
    EXPECT_EQ(m_layout.HexRect(0), (CFieldRect{77, 10, 102, 31}));
    EXPECT_EQ(m_layout.HexRect(1), (CFieldRect{103, 10, 128, 31}));
    EXPECT_EQ(m_layout.HexRect(19), (CFieldRect{571, 10, 596, 31}));
    EXPECT_EQ(m_layout.HexRect(21), (CFieldRect{103, 33, 128, 54}));
    EXPECT_EQ(m_layout.AscRect(0), (CFieldRect{606, 10, 775, 31}));
    EXPECT_EQ(m_layout.AscRect(24), (CFieldRect{606, 562, 775, 583}));
    EXPECT_EQ(m_layout.LineRect(1), (CFieldRect{10, 33, 775, 54}));
}

TEST_F(ViewLayoutAt800, PointsFindTheirFieldAndGapsFindNone) {
    using K = CFieldRef::Kind;
    struct HitCase {
        int x;
        int y;
        CFieldRef field;
    };
    const HitCase cases[] = {
        {10, 10, {K::Adr, 0}},
        {66, 30, {K::Adr, 0}},
        {9, 10, {}},
        {67, 10, {}},
        {77, 10, {K::Hex, 0}},
        {101, 10, {K::Hex, 0}},
        {102, 10, {}},
        {103, 10, {K::Hex, 1}},
        {595, 33, {K::Hex, 39}},
        {596, 33, {}},
        {606, 10, {K::Asc, 0}},
        {774, 582, {K::Asc, 24}},
        {775, 10, {}},
        {80, 31, {}},
        {80, 32, {}},
        {80, 33, {K::Hex, 20}},
        {80, 583, {}},
        {80, 585, {}},
        {80, 9, {}},
        {-5, -5, {}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(m_layout.FieldAt(c.x, c.y), c.field);
    }
}

TEST_F(ViewLayoutAt800, CellPositionsAndFilePositions) {
    int col = -1;
    int line = -1;
    m_layout.GetCellPos(45, col, line);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(m_layout.GetFilePos(0x1F40, col, line), 0x1F40 + 45);
    EXPECT_EQ(m_layout.GetFilePos(INT64_MAX - 1000, 19, 24), INT64_MAX - 1000 + 499);
}

TEST(ViewLayout, AWindowTooSmallHasNoFieldToHit) {
    CViewLayout layout;
    layout.SetMetrics(8, 13);
    layout.CalcDigits(0);
    // 100 pixels are too narrow for even one cell, so the page has no bytes and no point hits a
    // field.
    layout.CalcLayout(100, 600, false);
    EXPECT_EQ(layout.GetPageBytes(), 0U);
    EXPECT_TRUE(layout.FieldAt(20, 20).IsNone());
    EXPECT_TRUE(layout.FieldAt(80, 12).IsNone());
}

} // namespace
