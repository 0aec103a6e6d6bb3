/*
 * Checks CViewPanes, which holds the address, hex and character fields of one page and fills them
 * from a CPyxwellDoc, and the single-line CEditField. The fixture gives the doc a fake view whose
 * update function routes typing and mark hints back to the panes, so typing into one field reaches
 * the document and the other pane. Load writes a page straight into the doc's members, then
 * rebuilds and fills the panes. The tests read the fields back and check focus, tab order, caret
 * steps and selections, up to a file as long as INT64_MAX.
 */
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "tests/support/CFakeDocView.h"
#include "view/AscHint.h"
#include "view/CViewPanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

using K = CFieldRef::Kind;

// Character metrics 8 × 13 in an 800 × 600 client area: 20 bytes per line, 25 lines.
class PanesTest : public testing::Test {
protected:
    // m_doc is declared before m_panes, so the doc exists when the panes are built from it.
    PanesTest() : m_panes(m_doc) {
        // Hands the hints of the fields back to the panes, as the widget does.
        m_view.m_fnPageBytes = [this] { return m_panes.Layout().GetPageBytes(); };
        m_view.m_fnUpdate = [this](int hint, void* pHint) {
            if (hint == HINT_HEX_TYPED)
                m_panes.HexCellTyped(static_cast<CEditHex*>(pHint));
            else if (hint == HINT_CHAR_TYPED)
                m_panes.AscCharTyped(static_cast<AscHint*>(pHint));
            else if (hint == HINT_TOGGLE_MARK)
                m_panes.ToggleCellMark(static_cast<CEditHex*>(pHint));
        };
        // Registering the view lets hints sent by the fields reach m_fnUpdate. The destructor
        // removes the view before the members go.
        m_doc.AddView(&m_view);
        m_panes.SetMetrics(8, 13);
    }
    ~PanesTest() override { m_doc.RemoveView(&m_view); }

    // A page of `valid` bytes 0x40, 0x41, ... at `start` of a file of `length` bytes.
    void Load(int64_t length, int64_t start, uint32_t valid, bool adrHex = false, int width = 800,
              int height = 600) {
        m_doc.m_nFileLength = length;
        m_doc.m_nPageStart = start;
        m_doc.m_nPageBytes = valid;
        // Byte i is 0x40 + i % 64, so byte 0 is '@', byte 40 is 'h' and byte 44 is 0x6C.
        for (uint32_t i = 0; i < valid; ++i)
            m_doc.m_abPage[i] = static_cast<unsigned char>(0x40 + i % 64);
        // CreatePanes lays out the fields for the size, and FillPage then writes the page into
        // them.
        m_panes.CreatePanes(true, width, height, adrHex, false);
        m_panes.FillPage(adrHex);
    }
    std::u32string HexText(int i) const {
        return m_panes.Hex()[static_cast<size_t>(i)].GetWindowText();
    }
    const CEditAsc& Asc(int line) const { return m_panes.Asc()[static_cast<size_t>(line)]; }
    const CEditAdr& Adr(int line) const { return m_panes.Adr()[static_cast<size_t>(line)]; }
    CEditHex& Cell(int i) { return const_cast<CEditHex&>(m_panes.Hex()[static_cast<size_t>(i)]); }
    CEditAsc& AscField(int line) { return const_cast<CEditAsc&>(Asc(line)); }

    CPyxwellDoc m_doc;
    CViewPanes m_panes;
    CFakeDocView m_view;
};

TEST_F(PanesTest, APartlyValidPageShowsOnlyItsValidBytes) {
    Load(100000, 0, 45);
    ASSERT_EQ(m_panes.Hex().size(), 500U);
    ASSERT_EQ(m_panes.Asc().size(), 25U);
    for (int i = 0; i < 500; ++i) {
        SCOPED_TRACE(i);
        const CEditHex& cell = m_panes.Hex()[static_cast<size_t>(i)];
        EXPECT_EQ(cell.IsWindowEnabled(), i < 45);
        EXPECT_EQ(cell.GetWindowText().size(), i < 45 ? 2U : 0U);
        EXPECT_FALSE(cell.IsChanged());
        EXPECT_FALSE(cell.IsMarked());
    }
    EXPECT_EQ(HexText(0), U"40");
    EXPECT_EQ(HexText(44), U"6C");
    EXPECT_EQ(Adr(0).GetWindowText(), U"000000");
    EXPECT_EQ(Adr(1).GetWindowText(), U"000020");
    EXPECT_EQ(Adr(2).GetWindowText(), U"000040");
    EXPECT_EQ(Asc(0).GetWindowText(), U"@ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(Asc(2).GetWindowText(), U"hijkl");
    // The character field of the partial line is limited to its five bytes, 40 to 44.
    EXPECT_EQ(Asc(2).GetLimitText(), 5U);
    EXPECT_TRUE(Asc(2).IsWindowEnabled());
    for (int k = 3; k < 25; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Adr(k).GetWindowText().empty());
        EXPECT_TRUE(Adr(k).IsWindowEnabled());
        // Address fields of lines without bytes stay enabled, read-only and empty, while their
        // character fields are disabled.
        EXPECT_TRUE(Adr(k).IsReadOnly());
        EXPECT_TRUE(Asc(k).GetWindowText().empty());
        EXPECT_FALSE(Asc(k).IsWindowEnabled());
    }
    EXPECT_EQ(m_panes.GetFocus(), (CFieldRef{K::Hex, 0}));
    EXPECT_TRUE(m_panes.IsHexCellFocused());
}

TEST_F(PanesTest, AnEmptyPageDisablesEveryFieldButStillFocusesTheFirstCell) {
    Load(0, 0, 0);
    for (const CEditHex& cell : m_panes.Hex()) {
        EXPECT_FALSE(cell.IsWindowEnabled());
        EXPECT_TRUE(cell.GetWindowText().empty());
    }
    for (int k = 0; k < 25; ++k) {
        EXPECT_TRUE(Adr(k).GetWindowText().empty());
        EXPECT_TRUE(Asc(k).GetWindowText().empty());
        EXPECT_FALSE(Asc(k).IsWindowEnabled());
    }
    // The first cell holds the focus although it is disabled. Even so, IsHexCellFocused is false,
    // tab finds no stop, and FlashPosition never calls its function.
    EXPECT_EQ(m_panes.GetFocus(), (CFieldRef{K::Hex, 0}));
    EXPECT_FALSE(m_panes.IsHexCellFocused());
    EXPECT_TRUE(m_panes.NextTabStop(true).IsNone());
    m_panes.FlashPosition([] { FAIL() << "nothing to flash"; });
}

TEST_F(PanesTest, AddressesFollowTheOptionAndTheFileLength) {
    struct AdrCase {
        int64_t length;
        int64_t start;
        bool hex;
        int width;
        std::u32string line0;
        std::u32string line1;
    };
    // At 776 pixels both 3 and 4 digits leave 20 bytes per line; at 800 three hexadecimal
    // digits leave room for a 21st.
    const AdrCase cases[] = {
        {999, 0, false, 776, U"000", U"020"},
        {1000, 0, false, 776, U"0000", U"0020"},
        {4095, 0, true, 800, U"000", U"015"},
        {4096, 0, true, 800, U"0000", U"0014"},
        {0x2000, 0x1F40, true, 800, U"1F40", U"1F54"},
        {1048576, 1000000, false, 800, U"1000000", U"1000020"},
    };
    for (const AdrCase& c : cases) {
        SCOPED_TRACE(c.length);
        Load(c.length, c.start, 40, c.hex, c.width);
        EXPECT_EQ(Adr(0).GetWindowText(), c.line0);
        EXPECT_EQ(Adr(1).GetWindowText(), c.line1);
    }
}

TEST_F(PanesTest, CellsShowTheirDigitsTheirColoursAndTheLineItsCharacters) {
    const unsigned char bytes[] = {0x00, 0x09, 0x0A, 0x0D, 0x20, 0x01,
                                   0x1B, 0x7F, 0xA0, 0xFF, 0x80};
    Load(100000, 0, sizeof bytes);
    // These bytes overwrite the page after Load, so FillPage must run again for the fields to show
    // them and their flags.
    std::copy(std::begin(bytes), std::end(bytes), m_doc.m_abPage.begin());
    m_doc.m_abFlags[1] = FLAG_CHANGED;
    m_doc.m_abFlags[2] = FLAG_MARKED;
    m_doc.m_abFlags[3] = FLAG_CHANGED | FLAG_MARKED;
    m_panes.FillPage(false);
    // In the character line the first five bytes show as dots, the next three as their own code
    // points and the last three as their Windows-1252 characters.
    EXPECT_EQ(Asc(0).GetWindowText(), U".....\x01\x1B\x7F\u00A0\u00FF\u20AC");
    EXPECT_EQ(HexText(2), U"0A");
    EXPECT_EQ(HexText(9), U"FF");
    EXPECT_TRUE(m_panes.Hex()[1].IsChanged());
    EXPECT_FALSE(m_panes.Hex()[1].IsMarked());
    EXPECT_TRUE(m_panes.Hex()[2].IsMarked());
    EXPECT_TRUE(m_panes.Hex()[3].IsChanged());
    EXPECT_TRUE(m_panes.Hex()[3].IsMarked());
    // The next fill takes the flags from the page again.
    m_doc.m_abFlags.fill(0);
    m_panes.FillPage(false);
    EXPECT_FALSE(m_panes.Hex()[1].IsChanged());
    EXPECT_FALSE(m_panes.Hex()[2].IsMarked());
}

TEST_F(PanesTest, ASizeChangeRebuildsOnlyWhenBytesPerLineOrLinesChange) {
    Load(100000, 0, 500);
    m_doc.m_abFlags[7] = FLAG_MARKED;
    m_panes.FillPage(false);
    // 811 - 800 pixels more: 21 bytes per line; 790: still 20 bytes and 25 lines.
    EXPECT_FALSE(m_panes.CreatePanes(false, 790, 600, false, true));
    EXPECT_TRUE(m_panes.Hex()[7].IsMarked());
    EXPECT_FALSE(m_panes.IsFlat());
    EXPECT_EQ(m_panes.Layout().GetAscChars(), 20);
    // A rebuild answers true and leaves 21 × 25 = 525 cells, all disabled and unmarked, with no
    // focus and IsFlat set until the next fill.
    EXPECT_TRUE(m_panes.CreatePanes(false, 811, 600, false, true));
    EXPECT_TRUE(m_panes.IsFlat());
    EXPECT_EQ(m_panes.Layout().GetBytesPerLine(), 21);
    EXPECT_EQ(m_panes.Hex().size(), 525U);
    EXPECT_TRUE(m_panes.GetFocus().IsNone());
    for (const CEditHex& cell : m_panes.Hex()) {
        EXPECT_FALSE(cell.IsWindowEnabled());
        EXPECT_FALSE(cell.IsMarked());
    }
    EXPECT_FALSE(Asc(0).IsWindowEnabled());
}

TEST_F(PanesTest, AWindowTooSmallHasNoFieldsAndNothingToFocus) {
    // 120 pixels fit no cell, so the panes hold no fields, and the fake view reports a page of 0
    // bytes from the layout.
    Load(100000, 0, 500, false, 120, 600);
    EXPECT_TRUE(m_panes.Hex().empty());
    EXPECT_TRUE(m_panes.Adr().empty());
    EXPECT_TRUE(m_panes.Asc().empty());
    EXPECT_TRUE(m_panes.GetFocus().IsNone());
    EXPECT_EQ(m_panes.FocusedField(), nullptr);
    EXPECT_TRUE(m_panes.NextTabStop(false).IsNone());
    EXPECT_EQ(m_view.GetPageBytes(), 0U);
}

TEST_F(PanesTest, MoreThan99LinesKeepTheirFieldsApart) {
    Load(1000000, 0, 4000, false, 800, 3000);
    const int lines = m_panes.Layout().GetLines();
    // 3000 pixels give (3000 - 18) / 23 = 129 lines. The 4000 bytes cover 200 lines, so all 129
    // are full.
    ASSERT_EQ(lines, 129);
    EXPECT_EQ(Adr(150 - 50).GetWindowText(), U"0002000");
    EXPECT_EQ(Adr(128).GetWindowText(), U"0002560");
    EXPECT_EQ(Asc(128).GetWindowText().size(), 20U);
    // RefOf maps a field's address back to its kind and index, also past index 99.
    EXPECT_EQ(m_panes.RefOf(&Asc(120)), (CFieldRef{K::Asc, 120}));
    EXPECT_EQ(m_panes.RefOf(&Adr(120)), (CFieldRef{K::Adr, 120}));
    EXPECT_EQ(m_panes.RefOf(&m_panes.Hex()[120]), (CFieldRef{K::Hex, 120}));
    m_panes.SetFocus({K::Asc, 128});
    EXPECT_EQ(m_panes.NextTabStop(true), (CFieldRef{K::Hex, 0}));
    m_panes.SetFocus({K::Hex, 120 * 20});
    EXPECT_EQ(m_panes.NextTabStop(false), (CFieldRef{K::Asc, 119}));
}

TEST_F(PanesTest, TabRunsThroughEnabledCellsAndCharacterFieldsLineByLine) {
    Load(100000, 0, 45);
    struct TabCase {
        CFieldRef from;
        bool forward;
        CFieldRef to;
    };
    const TabCase cases[] = {
        {{K::Hex, 0}, true, {K::Hex, 1}},
        {{K::Hex, 19}, true, {K::Asc, 0}},
        {{K::Asc, 0}, true, {K::Hex, 20}},
        {{K::Hex, 44}, true, {K::Asc, 2}},
        {{K::Asc, 2}, true, {K::Hex, 0}},
        {{K::Hex, 0}, false, {K::Asc, 2}},
        {{K::Hex, 20}, false, {K::Asc, 0}},
        {{K::Asc, 1}, false, {K::Hex, 39}},
        {{K::Adr, 1}, true, {K::Hex, 20}},
        {{K::Adr, 1}, false, {K::Asc, 0}},
        {{}, true, {K::Hex, 0}},
        {{}, false, {K::Asc, 2}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.from.kind) << " " << c.from.index
                                        << (c.forward ? " forward" : " back"));
        m_panes.SetFocus(c.from);
        EXPECT_EQ(m_panes.NextTabStop(c.forward), c.to);
    }
}

TEST(EditField, SelectionAndReplacementBehaveLikeASingleLineEdit) {
    struct EditCase {
        const char32_t* text;
        size_t limit;
        int selStart;
        int selEnd;
        const char32_t* replacement;
        const char32_t* result;
        int caret;
    };
    // Selections are clipped to the text, and the limit cuts an insertion to what fits. "abc" with
    // limit 5 takes only "xy" of "xyz" at 1, giving "axybc" with the caret after them. An end of
    // -1 selects to the end, a start of -1 selects nothing, and an end of 9 is clipped to 3, so ""
    // deletes the 'c'.
    const EditCase cases[] = {
        {U"3F", 2, 0, 1, U"A", U"AF", 1},
        {U"AF", 2, 1, 2, U"0", U"A0", 2},
        // Behind the last digit nothing is selected and the limit refuses the insertion.
        {U"A0", 2, 2, 3, U"5", U"A0", 2},
        {U"abc", 3, 0, -1, U"x", U"x", 1},
        {U"abc", 5, 1, 1, U"xyz", U"axybc", 3},
        {U"abc", 3, -1, 0, U"x", U"abc", 0},
        {U"abc", 3, 2, 9, U"", U"ab", 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases));
        CEditField field;
        field.SetWindowText(c.text);
        field.LimitText(c.limit);
        field.SetSel(c.selStart, c.selEnd);
        field.ReplaceSel(c.replacement);
        EXPECT_EQ(field.GetWindowText(), c.result);
        EXPECT_EQ(field.GetCaret(), c.caret);
        // After every replacement no selection is left.
        EXPECT_FALSE(field.HasSelection());
    }
}

TEST(EditField, ArrowKeysMoveTheCaretInsideTheFieldOnly) {
    CEditField field;
    field.SetWindowText(U"abcd");
    field.MoveCaret(-1, false);
    EXPECT_EQ(field.GetCaret(), 0);
    field.MoveCaret(1, true);
    field.MoveCaret(1, true);
    int start = -1;
    int end = -1;
    field.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    // Without shift, a left step on a selection collapses it to its start, 0, instead of stepping
    // from the caret at 2.
    field.MoveCaret(-1, false);
    EXPECT_EQ(field.GetCaret(), 0);
    EXPECT_FALSE(field.HasSelection());
    // Nine steps right stop at the text's end, 4.
    for (int i = 0; i < 9; ++i)
        field.MoveCaret(1, false);
    EXPECT_EQ(field.GetCaret(), 4);
    // SetSel orders its ends to 1 and 3 and puts the caret at the second argument, 1. (-1, -1)
    // clears the selection and keeps the caret.
    field.SetSel(3, 1);
    field.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(field.GetCaret(), 1);
    field.SetSel(-1, -1);
    EXPECT_FALSE(field.HasSelection());
    EXPECT_EQ(field.GetCaret(), 1);
}

TEST_F(PanesTest, TypedCharactersReachTheOtherPaneAndTheDocument) {
    Load(100000, 1000, 45);
    CEditHex& cell = Cell(22);
    cell.OnSetFocus();
    EXPECT_TRUE(cell.OnChar('c', m_doc));
    EXPECT_EQ(cell.GetWindowText(), U"C6");
    EXPECT_TRUE(cell.IsChanged());
    EXPECT_EQ(Asc(1).GetWindowText()[2], U'\u00C6');
    EXPECT_EQ(m_doc.m_arChanges.at(1022), 0xC6);
    // A character that is no hex digit and backspace (8) are refused and change nothing.
    EXPECT_FALSE(cell.OnChar('g', m_doc));
    EXPECT_FALSE(cell.OnChar(8, m_doc));
    EXPECT_EQ(cell.GetWindowText(), U"C6");

    CEditAsc& asc = AscField(2);
    // With the caret before the fifth character, a space overwrites byte 44, 'l', so the hex cell
    // reads 20 and position 1044 changes. At the field's end, 'x' finds no byte left and is
    // refused.
    asc.SetSel(4, 4);
    EXPECT_TRUE(asc.OnChar(' ', m_doc));
    EXPECT_EQ(asc.GetWindowText(), U"hijk ");
    EXPECT_EQ(HexText(44), U"20");
    EXPECT_TRUE(m_panes.Hex()[44].IsChanged());
    EXPECT_EQ(m_doc.m_arChanges.at(1044), 0x20);
    EXPECT_FALSE(asc.OnChar('x', m_doc));
    EXPECT_FALSE(asc.OnChar(8, m_doc));
    EXPECT_EQ(asc.GetWindowText(), U"hijk ");

    // A space in a hex cell toggles the mark of its byte, position 1005, on and then off again.
    EXPECT_TRUE(Cell(5).OnChar(' ', m_doc));
    EXPECT_TRUE(m_panes.Hex()[5].IsMarked());
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{1005});
    EXPECT_TRUE(Cell(5).OnChar(' ', m_doc));
    EXPECT_FALSE(m_panes.Hex()[5].IsMarked());
    EXPECT_TRUE(m_doc.GetMarks().empty());
}

TEST_F(PanesTest, HintsFromAnotherViewsFieldsAreIgnored) {
    Load(100000, 0, 45);
    // These fields belong to no one in these panes, and the test expects their hints to change
    // neither the doc nor the character field, which still shows 'C' for byte 3.
    CEditHex stranger(3);
    stranger.SetWindowText(U"FF");
    m_panes.HexCellTyped(&stranger);
    m_panes.ToggleCellMark(&stranger);
    CEditAsc otherLine(0);
    AscHint hint{'x', 0, &otherLine};
    m_panes.AscCharTyped(&hint);
    EXPECT_TRUE(m_doc.m_arChanges.empty());
    EXPECT_TRUE(m_doc.GetMarks().empty());
    EXPECT_EQ(Asc(0).GetWindowText()[3], U'C');
}

// A file as long as a position can be (a sparse file on tmpfs, XFS or btrfs): the steps of the
// caret and of a selection that would go past its end stop at the end instead of wrapping round
// to negative positions.
TEST_F(PanesTest, StepsNearTheLargestPositionStopAtTheFilesEnd) {
    constexpr int64_t END = INT64_MAX;
    // The addresses take 19 digits: the lines are shorter than 20 bytes.
    Load(END, END - 100, 100);
    const int bpl = m_panes.Layout().GetBytesPerLine();
    const int64_t page = m_panes.Layout().GetPageBytes();
    ASSERT_GT(bpl, 10);
    // Line 0 holds a whole line of bytes, line 1 the last 10 of the file.
    const int64_t start = END - bpl - 10;
    Load(END, start, static_cast<uint32_t>(bpl + 10));
    const int last = bpl + 5; // the hex cell of END - 5
    using EStep = CViewPanes::EStep;
    struct PlaceCase {
        CFieldRef focus;
        EStep step;
        int delta;
        int64_t to;
    };
    const PlaceCase places[] = {
        {{K::Hex, last}, EStep::Byte, 1, END - 4},
        {{K::Hex, last}, EStep::Line, 1, END},
        {{K::Hex, last}, EStep::Page, 1, END},
        {{K::Hex, last}, EStep::Page, -1, END - 5 - page},
        {{K::Hex, last}, EStep::LineEnd, 0, END},
        {{K::Asc, 1}, EStep::LineEnd, 0, END},
        {{K::Asc, 1}, EStep::LineStart, 0, END - 10},
    };
    for (const PlaceCase& c : places) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(&c - places));
        m_panes.SetFocus(c.focus);
        EXPECT_EQ(m_panes.PlaceAfter(END - 5, c.step, c.delta), c.to);
    }

    // Down from the last line goes nowhere.
    CViewPanes::SCaretMove move;
    m_panes.SetFocus({K::Hex, last});
    // The focus is on the last line, so a caret move one line down has no target, and the same
    // holds from the end of the character field.
    EXPECT_FALSE(m_panes.CaretMoveTarget(0, 1, move));
    m_panes.SetFocus({K::Asc, 1});
    AscField(1).SetSel(5, 5);
    EXPECT_FALSE(m_panes.CaretMoveTarget(0, 1, move));

    // A place on the page shows there; the caret's byte stays on a page a line further up.
    m_panes.SetFocus({K::Hex, last});
    // END - 3 lies on the current page two cells after the caret, so the page start stays.
    ASSERT_TRUE(m_panes.PlaceTarget(END - 3, move));
    EXPECT_EQ(move.nPageStart, start);
    EXPECT_EQ(move.focus, (CFieldRef{K::Hex, last + 2}));
    // With the page one line up, the same byte END - 5 sits one line further into it, at cell last
    // + bpl.
    ASSERT_TRUE(m_panes.CaretOnPage(start - bpl, move));
    EXPECT_EQ(move.focus, (CFieldRef{K::Hex, last + bpl}));

    // The painter asks every line which of its characters are chosen, those below the end too.
    m_panes.SetSelection({END - 5, END});
    for (int line = 0; line < m_panes.Layout().GetLines(); ++line) {
        SCOPED_TRACE(line);
        int from = -1;
        int to = -1;
        m_panes.SelectedColumns(line, from, to);
        if (line == 1)
            EXPECT_EQ(std::pair(from, to), std::pair(5, 10));
        else
            EXPECT_EQ(from, to);
    }

    // The wheel toward the end from just before the last page goes to the last page, however
    // far it turns, not round past the largest position.
    const int64_t lastStart = m_doc.ResolvePosition(POS_LAST);
    // The page starts one byte before the last page start, and a scroll of 1, 3 or 1000 lines
    // lands on that start and never past it.
    Load(END, lastStart - 1, static_cast<uint32_t>(page));
    for (const int64_t lines : {1, 3, 1000}) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(m_panes.ScrolledPageStart(lines), lastStart);
    }
}

} // namespace
