#include "app/ProfileKeys.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CProfileStore.h"
#include "tests/support/CFakeViewFrame.h"
#include "tests/support/TempDir.h"
#include "text/HexToByte.h"
#include "view/CDragScroll.h"
#include "view/CPyxwellView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using K = CFieldRef::Kind;

// A view on a document opened on a temporary file, shown and active, with the beep counted.
class ViewTest : public testing::Test {
protected:
    void Open(const std::vector<unsigned char>& bytes, int width = 800, int height = 600) {
        m_view = std::make_unique<CPyxwellView>(m_doc, m_profile, &m_frame);
        m_view->SetBeep([this] { ++m_beeps; });
        m_view->resize(width, height);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        ASSERT_EQ(m_doc.OpenDocumentFile(m_dir.Write("data.bin", bytes)),
                  CPyxwellDoc::OpenResult::Opened);
    }
    // A file whose page shows `lines` full lines and then `rest` bytes. The bytes per line
    // depend on the font and on the address digits, that is on the file length: open until
    // they stay the same.
    void OpenLines(int lines, int rest, int width = 800, int height = 600) {
        Open(Pattern(1), width, height);
        for (int bpl = 0; bpl != Bpl();) {
            bpl = Bpl();
            const std::string name = "lines" + std::to_string(bpl) + ".bin";
            const auto length = static_cast<size_t>(lines * bpl + rest);
            ASSERT_EQ(m_doc.OpenDocumentFile(m_dir.Write(name, Pattern(length))),
                      CPyxwellDoc::OpenResult::Opened);
        }
    }

    [[nodiscard]] int Bpl() const { return m_view->Panes().Layout().GetBytesPerLine(); }
    [[nodiscard]] const CEditField& Field(CFieldRef ref) const {
        return *m_view->Panes().Field(ref);
    }
    [[nodiscard]] std::u32string Text(CFieldRef ref) const { return Field(ref).GetWindowText(); }
    [[nodiscard]] CFieldRef Focus() const { return m_view->Panes().GetFocus(); }
    [[nodiscard]] const CEditHex& Cell(int i) const {
        return m_view->Panes().Hex()[static_cast<size_t>(i)];
    }
    // A point inside a field before character `col`.
    [[nodiscard]] QPoint At(CFieldRef ref, int col = 0) const {
        const QRect rect = m_view->FieldRect(ref);
        const int advance = m_view->Panes().Layout().GetCharWidth();
        return {std::min(rect.left() + 4 + col * advance + advance / 4, rect.right() - 1),
                rect.center().y()};
    }
    void Click(CFieldRef ref, int col = 0) {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, At(ref, col));
    }
    // The caret into a field at a place: a click before the character, and for the place
    // behind a hex cell's second digit, where no click puts it, the arrow key from there.
    void Place(CFieldRef ref, int caret) {
        const bool behind = ref.kind == K::Hex && caret >= 2;
        Click(ref, behind ? 1 : caret);
        if (behind)
            Key(Qt::Key_Right);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(m_view.get(), key, mods);
    }
    // Typed text, one key event per character with the character as its text, as a keyboard
    // layout or an input method delivers characters outside Latin-1.
    void Type(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_view.get(), Qt::Key_unknown, QString(c), {});
    }
    void Caret(int& start, int& end) const { Field(Focus()).GetSel(start, end); }
    [[nodiscard]] int CaretPos() const { return Field(Focus()).GetCaret(); }
    void UseProfile() { m_profile.SetPath(m_dir.File("pyxwell.ini")); }

    TempDir m_dir;
    // No file until a test asks for one: the options read their defaults.
    CProfileStore m_profile;
    CPyxwellDoc m_doc;
    CFakeViewFrame m_frame;
    std::unique_ptr<CPyxwellView> m_view;
    int m_beeps = 0;
};

TEST_F(ViewTest, TypedHexDigitsOvertypeTheCellAndReachThePaneAndTheDocument) {
    std::vector<unsigned char> bytes = Pattern(64);
    bytes[3] = 0x3F;
    Open(bytes);
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 0}));
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Tab);
    ASSERT_EQ(Focus(), (CFieldRef{K::Hex, 3}));
    EXPECT_EQ(CaretPos(), 0);
    struct Step {
        Qt::Key key;
        const char32_t* text;
        int caret;
        char32_t shown;
        int value;
    };
    // After the second digit the caret goes on to the next byte's first.
    const Step steps[] = {
        {Qt::Key_A, U"AF", 1, U'\u00AF', 0xAF},
        {Qt::Key_0, U"A0", 0, U'\u00A0', 0xA0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        Key(step.key);
        EXPECT_EQ(Text({K::Hex, 3}), step.text);
        EXPECT_EQ(CaretPos(), step.caret);
        EXPECT_EQ(Text({K::Asc, 0})[3], step.shown);
        EXPECT_EQ(m_doc.m_arChanges.at(3), step.value);
        EXPECT_EQ(m_doc.m_abPage[3], step.value);
        EXPECT_TRUE(Cell(3).IsChanged());
        EXPECT_EQ(m_view->FieldBackground({K::Hex, 3}), QColor(255, 128, 128));
    }
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 4}));
    EXPECT_EQ(m_beeps, 0);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_FALSE(m_view->grab().isNull());
}

// Typing runs on: after a byte's second digit, or its character, the caret stands before the
// next byte, across the end of the line and of the page, whose start then moves by a line; at
// the end of the file it stays behind the last byte, and a digit typed there changes nothing.
TEST_F(ViewTest, TypingRunsOnAcrossCellLineAndPageEnds) {
    OpenLines(60, 5);
    const int b = Bpl();
    const int n = m_view->Panes().Layout().GetLines();
    const int page = n * b;
    const int last = (n - 1) * b;
    const int64_t end = 60LL * b - static_cast<int64_t>(n - 1) * b;
    const int64_t length = m_doc.m_nFileLength;
    const auto hex = [](int i) { return CFieldRef{K::Hex, i}; };
    const auto asc = [](int k) { return CFieldRef{K::Asc, k}; };
    struct TypeCase {
        const char* what;
        int64_t start;
        CFieldRef focus;
        int caret;
        QString typed;
        std::map<int64_t, int> changes;
        int64_t startAfter;
        CFieldRef focusAfter;
        int caretAfter;
    };
    const TypeCase cases[] = {
        {"cell", 0, hex(3), 0, QStringLiteral("ABCD"), {{3, 0xAB}, {4, 0xCD}}, 0, hex(5), 0},
        {"second digit", 0, hex(3), 1, QStringLiteral("ABC"), {{3, 0x0A}, {4, 0xBC}}, 0, hex(5), 0},
        {"line",
         0,
         hex(b - 1),
         0,
         QStringLiteral("1234"),
         {{b - 1, 0x12}, {b, 0x34}},
         0,
         hex(b + 1),
         0},
        {"page",
         0,
         hex(page - 1),
         0,
         QStringLiteral("5678"),
         {{page - 1, 0x56}, {page, 0x78}},
         b,
         hex(last + 1),
         0},
        {"file",
         end,
         hex(last + 4),
         0,
         QStringLiteral("9AB"),
         {{length - 1, 0x9A}},
         end,
         hex(last + 4),
         2},
        {"behind a cell", 0, hex(3), 2, QStringLiteral("EE"), {{4, 0xEE}}, 0, hex(5), 0},
        {"character line",
         0,
         asc(2),
         b - 1,
         QStringLiteral("xy"),
         {{3 * b - 1, 'x'}, {3 * b, 'y'}},
         0,
         asc(3),
         1},
        {"character page",
         0,
         asc(n - 1),
         b - 1,
         QStringLiteral("pq"),
         {{page - 1, 'p'}, {page, 'q'}},
         b,
         asc(n - 1),
         1},
        {"behind a line", 0, asc(2), b, QStringLiteral("z"), {{3 * b, 'z'}}, 0, asc(3), 1},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_doc.MoveToPosition(c.start, true));
        m_doc.UpdateAllViews(HINT_PAGE_LOADED);
        Place(c.focus, c.caret);
        ASSERT_EQ(Focus(), c.focus);
        ASSERT_EQ(CaretPos(), c.caret);
        Type(c.typed);
        EXPECT_EQ(m_doc.m_arChanges, c.changes);
        EXPECT_EQ(m_doc.m_nPageStart, c.startAfter);
        EXPECT_EQ(Focus(), c.focusAfter);
        EXPECT_EQ(CaretPos(), c.caretAfter);
        // What was typed shows in both panes of the page.
        for (const auto& [pos, value] : c.changes) {
            const int64_t i = pos - m_doc.m_nPageStart;
            if (i >= 0 && i < page) {
                EXPECT_EQ(HexToByte(Text({K::Hex, static_cast<int>(i)})), value);
            }
        }
        while (m_doc.CanUndo())
            m_doc.Undo();
    }
    EXPECT_EQ(m_beeps, 0);
}

// A click puts the caret before the digit or the character it hits, whichever half of it; a
// click beside the fields keeps the caret where it was.
TEST_F(ViewTest, AClickPutsTheCaretBeforeTheDigitItHits) {
    OpenLines(2, 3);
    const int b = Bpl();
    const int advance = m_view->Panes().Layout().GetCharWidth();
    const QRect cell = m_view->FieldRect({K::Hex, 5});
    const QRect chars = m_view->FieldRect({K::Asc, 1});
    const QRect shortLine = m_view->FieldRect({K::Asc, 2});
    struct ClickCase {
        const char* what;
        QPoint at;
        CFieldRef focus;
        int caret;
    };
    // Where the text of the cell and of the character field starts.
    const int cellText = cell.left() + (m_view->Panes().IsFlat() ? 3 : 2);
    const int charText = chars.left() + (m_view->Panes().IsFlat() ? 3 : 2);
    const ClickCase cases[] = {
        {"left half of the first digit", {cellText + 1, cell.center().y()}, {K::Hex, 5}, 0},
        {"right half of the first digit",
         {cellText + advance - 2, cell.center().y()},
         {K::Hex, 5},
         0},
        {"left half of the second digit",
         {cellText + advance + 1, cell.center().y()},
         {K::Hex, 5},
         1},
        {"right half of the second digit",
         {cellText + 2 * advance - 2, cell.center().y()},
         {K::Hex, 5},
         1},
        {"the cell's right edge", {cell.right(), cell.center().y()}, {K::Hex, 5}, 1},
        {"the cell's left edge", {cell.left(), cell.center().y()}, {K::Hex, 5}, 0},
        {"right half of a character",
         {charText + 2 * advance - 2, chars.center().y()},
         {K::Asc, 1},
         1},
        {"behind the characters", {shortLine.right() - 1, shortLine.center().y()}, {K::Asc, 2}, 3},
        // Below the last line and past the file's end the caret stays.
        {"below the last line", {cell.center().x(), m_view->height() - 2}, {K::Asc, 2}, 3},
        {"a cell past the end", m_view->FieldRect({K::Hex, 2 * b + 5}).center(), {K::Asc, 2}, 3},
        {"the margin", {2, 2}, {K::Asc, 2}, 3},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(Focus(), c.focus);
        EXPECT_EQ(CaretPos(), c.caret);
    }
    // A digit typed after a click on the second digit changes that one.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                      {cellText + 2 * advance - 2, cell.center().y()});
    Key(Qt::Key_F);
    EXPECT_EQ(Text({K::Hex, 5}), U"0F");
}

// The character pane shows the states of the bytes in the colours of the hex pane; a mark
// under another colour shows as a frame; the caret's byte is framed in the other pane.
TEST_F(ViewTest, BothPanesShowTheStatesAndTheCaret) {
    Open(Pattern(64));
    m_doc.SetMark(1, true);
    m_doc.SetMark(2, true);
    m_doc.SetByte(2, 0x22);
    m_doc.SetByte(3, 0x33);
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    const QColor base = m_view->palette().color(QPalette::Base);
    struct StateCase {
        int index;
        QColor colour;
        bool frame;
    };
    const StateCase cases[] = {
        {0, base, false},
        {1, QColor(128, 255, 128), false},
        {2, QColor(255, 128, 128), true},
        {3, QColor(255, 128, 128), false},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(m_view->FieldBackground({K::Hex, c.index}), c.colour);
        EXPECT_EQ(m_view->CharBackground(c.index), c.colour);
        EXPECT_EQ(m_view->HasMarkFrame(c.index), c.frame);
    }
    // The caret in a cell frames its character, the caret in the characters its cell.
    Click({K::Hex, 3});
    const QRect chars = m_view->FieldRect({K::Asc, 0});
    QRect twin = m_view->CaretTwinRect();
    EXPECT_TRUE(chars.contains(twin));
    EXPECT_EQ(m_view->Panes().Layout().FieldAt(twin.center().x(), twin.center().y()),
              (CFieldRef{K::Asc, 0}));
    EXPECT_EQ(m_view->FilePosAt(twin.center()), 3);
    Click({K::Asc, 0}, 6);
    EXPECT_EQ(m_view->CaretTwinRect(), m_view->FieldRect({K::Hex, 6}));
    EXPECT_FALSE(m_view->grab().isNull());
}

// Dragging beyond the page's bottom or top scrolls it by lines while the button is held, and
// the choice grows with it.
TEST_F(ViewTest, DraggingBeyondThePageScrollsAndChooses) {
    OpenLines(60, 0);
    const int b = Bpl();
    const int n = m_view->Panes().Layout().GetLines();
    const QPoint from = m_view->FieldRect({K::Hex, b + 2}).center();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
    const QPoint below(from.x(), m_view->height() - 1);
    QTest::mouseMove(m_view.get(), below);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_doc.m_nPageStart >= 3 * b; }));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, below);
    const int64_t start = m_doc.m_nPageStart;
    // From the byte pressed to the column under the mouse on the page's last line.
    EXPECT_EQ(m_view->Selection(), CSelection(b + 2, start + (n - 1) * b + 3));
    EXPECT_EQ(m_view->Panes().CaretFilePos(), start + (n - 1) * b + 2);
    QTest::qWait(3 * CDragScroll::STEP_MS);
    EXPECT_EQ(m_doc.m_nPageStart, start);

    // Upwards, from the first line of a later page.
    ASSERT_TRUE(m_doc.MoveToPosition(10 * b, true));
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    const QPoint top = m_view->FieldRect({K::Hex, 4}).center();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, top);
    QTest::mouseMove(m_view.get(), {top.x(), 1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_doc.m_nPageStart <= 8 * b; }));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, {top.x(), 1});
    EXPECT_EQ(m_view->Selection(), CSelection(10 * b + 5, m_doc.m_nPageStart + 4));
}

TEST_F(ViewTest, KeysThatAreNoHexDigitBeepAndChangeNothing) {
    Open(Pattern(64));
    struct Refused {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Refused keys[] = {
        {Qt::Key_G, {}},
        {Qt::Key_Backspace, {}},
        {Qt::Key_Period, {}},
        {Qt::Key_Exclam, {}},
        {Qt::Key_B, Qt::ControlModifier},
        {Qt::Key_Delete, {}},
        // Every control chord, also those the platform takes for editing keys.
        {Qt::Key_U, Qt::ControlModifier},
        {Qt::Key_K, Qt::ControlModifier},
        {Qt::Key_BracketLeft, Qt::ControlModifier},
    };
    int expected = 0;
    for (const Refused& k : keys) {
        SCOPED_TRACE(k.key);
        Key(k.key, k.mods);
        EXPECT_EQ(m_beeps, ++expected);
        EXPECT_EQ(Text({K::Hex, 0}), U"00");
        EXPECT_FALSE(Cell(0).IsChanged());
    }
    // A character without a Windows-1252 byte.
    Type(QStringLiteral("\u0142"));
    EXPECT_EQ(m_beeps, ++expected);
    EXPECT_TRUE(m_doc.m_arChanges.empty());
}

TEST_F(ViewTest, SpaceTogglesTheMarkAndRedStaysOverGreen) {
    Open(Pattern(64));
    Key(Qt::Key_Space);
    EXPECT_TRUE(Cell(0).IsMarked());
    EXPECT_EQ(m_view->FieldBackground({K::Hex, 0}), QColor(128, 255, 128));
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{0});
    Key(Qt::Key_Space);
    EXPECT_FALSE(Cell(0).IsMarked());
    EXPECT_EQ(m_view->FieldBackground({K::Hex, 0}), m_view->palette().color(QPalette::Base));
    EXPECT_TRUE(m_doc.GetMarks().empty());

    Key(Qt::Key_Tab);
    Key(Qt::Key_F);
    ASSERT_TRUE(Cell(1).IsChanged());
    for (const bool marked : {true, false}) {
        Key(Qt::Key_Space);
        EXPECT_EQ(Cell(1).IsMarked(), marked);
        EXPECT_EQ(m_view->FieldBackground({K::Hex, 1}), QColor(255, 128, 128));
        EXPECT_EQ(m_doc.GetMarks().size(), marked ? 1U : 0U);
    }
    // The menu command does the same as Space, and only in a hex cell.
    ASSERT_TRUE(m_view->IsHexCellFocused());
    m_view->ToggleMarkAtFocus();
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{1});
    Click({K::Asc, 0}, 2);
    EXPECT_FALSE(m_view->IsHexCellFocused());
    m_view->ToggleMarkAtFocus();
    EXPECT_EQ(Text({K::Asc, 0})[2], U'\x02');
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{1});
    EXPECT_EQ(m_beeps, 0);
}

TEST_F(ViewTest, CharacterFieldOvertypesItsValidBytesOnly) {
    OpenLines(2, 5);
    const int b = Bpl();
    const CFieldRef asc{K::Asc, 2};
    ASSERT_EQ(Field(asc).GetLimitText(), 5U);
    Click(asc);
    ASSERT_EQ(Focus(), asc);
    EXPECT_EQ(CaretPos(), 0);
    Type(QStringLiteral("vw\u20ACyz"));
    EXPECT_EQ(Text(asc), U"vw\u20ACyz");
    EXPECT_EQ(CaretPos(), 5);
    EXPECT_EQ(Text({K::Hex, 2 * b + 2}), U"80");
    EXPECT_EQ(m_doc.m_arChanges.at(2 * b + 4), 'z');
    EXPECT_EQ(m_beeps, 0);
    Key(Qt::Key_Q);
    EXPECT_EQ(m_beeps, 1);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(m_beeps, 2);
    EXPECT_EQ(Text(asc), U"vw\u20ACyz");

    Click(asc, 2);
    EXPECT_EQ(CaretPos(), 2);
    Key(Qt::Key_Space);
    EXPECT_EQ(Text(asc), U"vw yz");
    EXPECT_EQ(Text({K::Hex, 2 * b + 2}), U"20");
    EXPECT_TRUE(Cell(2 * b + 2).IsChanged());
    EXPECT_EQ(m_doc.m_arChanges.at(2 * b + 2), 0x20);
    // The next fill shows the byte's display character again.
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    EXPECT_EQ(Text(asc), U"vw.yz");
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 0}));
}

// The status bar and the value inspector show the caret's byte whenever a key takes the caret
// to another byte, as they show the byte under the mouse.
TEST_F(ViewTest, TheCaretsByteIsShownWhenAKeyMovesItToAnother) {
    OpenLines(40, 0);
    const int b = Bpl();
    struct ShowCase {
        const char* what;
        std::function<void()> act;
        std::vector<int64_t> shown;
    };
    const ShowCase cases[] = {
        {"a click, whose byte the mouse showed",
         [&] {
             Click({K::Hex, 2}, 0);
         },
         {}},
        {"right inside the cell", [&] { Key(Qt::Key_Right); }, {}},
        {"right to the next cell", [&] { Key(Qt::Key_Right), Key(Qt::Key_Right); }, {3}},
        {"down", [&] { Key(Qt::Key_Down); }, {b + 3}},
        {"tab", [&] { Key(Qt::Key_Tab); }, {b + 4}},
        {"a digit keeps the byte", [&] { Key(Qt::Key_A); }, {}},
        {"a page load", [&] { m_doc.UpdateAllViews(HINT_PAGE_LOADED); }, {0}},
        {"a character typed",
         [&] {
             Click({K::Asc, 1}, 0);
             Key(Qt::Key_X);
         },
         {b + 1}},
        {"to the line's end, behind its last byte",
         [&] { Key(Qt::Key_End, Qt::ControlModifier); },
         {2 * b - 1}},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame.m_positions.clear();
        c.act();
        EXPECT_EQ(m_frame.m_positions, c.shown);
    }
    // The mouse still shows the byte it is over.
    m_frame.m_positions.clear();
    QTest::mouseMove(m_view.get(), At({K::Hex, 7}));
    EXPECT_EQ(m_frame.m_positions, std::vector<int64_t>{7});
}

TEST_F(ViewTest, ControlChordsTypeTheirCodesIntoACharacterField) {
    Open(Pattern(64));
    Click({K::Asc, 0});
    const struct {
        Qt::Key key;
        int code;
    } chords[] = {{Qt::Key_U, 0x15}, {Qt::Key_K, 0x0B}, {Qt::Key_BracketLeft, 0x1B}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(chords[i].code);
        Key(chords[i].key, Qt::ControlModifier);
        EXPECT_EQ(m_doc.m_arChanges.at(i), chords[i].code);
        EXPECT_EQ(CaretPos(), i + 1);
    }
    EXPECT_EQ(m_beeps, 0);
}

// The caret goes to the field's start whenever the field gets the focus back, except from a
// menu, which only borrows the keyboard.
TEST_F(ViewTest, TheFocusComingBackPutsTheCaretAtTheStartUnlessAMenuHadIt) {
    Open(Pattern(64));
    const struct {
        Qt::FocusReason reason;
        int caret;
    } cases[] = {
        {Qt::ActiveWindowFocusReason, 0}, {Qt::OtherFocusReason, 0},   {Qt::TabFocusReason, 0},
        {Qt::PopupFocusReason, 3},        {Qt::MenuBarFocusReason, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Click({K::Asc, 0}, 3);
        ASSERT_EQ(CaretPos(), 3);
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(m_view.get(), &out);
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(m_view.get(), &in);
        EXPECT_EQ(Focus(), (CFieldRef{K::Asc, 0}));
        EXPECT_EQ(CaretPos(), c.caret);
    }
}

TEST_F(ViewTest, TabRunsThroughCellsAndCharacterFieldsAndWraps) {
    OpenLines(1, 3);
    const int b = Bpl();
    std::vector<CFieldRef> expected;
    for (int i = 1; i < b; ++i)
        expected.push_back({K::Hex, i});
    expected.push_back({K::Asc, 0});
    for (int i = b; i < b + 3; ++i)
        expected.push_back({K::Hex, i});
    expected.push_back({K::Asc, 1});
    expected.push_back({K::Hex, 0});
    for (const CFieldRef& ref : expected) {
        Key(Qt::Key_Right);
        Key(Qt::Key_Tab);
        EXPECT_EQ(Focus(), ref) << ref.index;
        int start = -1;
        int end = -1;
        Caret(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 0);
    }
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), (CFieldRef{K::Asc, 1}));
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, b + 2}));
    // At the end of the file the arrow keys go nowhere.
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, b + 2}));
    EXPECT_EQ(CaretPos(), 2);
    // Shift chooses the last byte, from behind it.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, b + 2}));
    EXPECT_EQ(CaretPos(), 0);
    EXPECT_EQ(m_view->Selection(), CSelection(b + 3, b + 2));
}

TEST_F(ViewTest, ArrowKeysGoFromCellToCellAndLineToLineAndThePageFollows) {
    OpenLines(60, 5);
    const int b = Bpl();
    const int n = m_view->Panes().Layout().GetLines();
    ASSERT_LT(n, 60);
    const int last = (n - 1) * b;
    // The page whose last line is the file's short last line.
    const int64_t end = 60LL * b - static_cast<int64_t>(n - 1) * b;
    const auto hex = [](int i) { return CFieldRef{K::Hex, i}; };
    const auto asc = [](int k) { return CFieldRef{K::Asc, k}; };
    struct ArrowCase {
        int64_t start;
        CFieldRef focus;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int64_t startAfter;
        CFieldRef focusAfter;
        int caretAfter;
        // The bytes chosen afterwards, from the anchor to the caret; equal: none.
        int64_t selAnchor = 0;
        int64_t selCaret = 0;
    };
    const ArrowCase cases[] = {
        // Inside a cell, then on to the next cell and the next line's first cell.
        {0, hex(0), 0, Qt::Key_Right, {}, 0, hex(0), 1},
        {0, hex(0), 2, Qt::Key_Right, {}, 0, hex(1), 0},
        {0, hex(b - 1), 2, Qt::Key_Right, {}, 0, hex(b), 0},
        {0, hex(1), 0, Qt::Key_Left, {}, 0, hex(0), 2},
        {0, hex(b), 0, Qt::Key_Left, {}, 0, hex(b - 1), 2},
        {0, hex(3), 1, Qt::Key_Down, {}, 0, hex(b + 3), 1},
        {0, hex(b + 3), 2, Qt::Key_Up, {}, 0, hex(3), 2},
        // Shift chooses bytes, from where the caret stood between them, across lines and
        // pages; the caret goes along. A choice up to the end of the page shows behind its
        // last byte, at the end of the file nothing grows.
        {0, hex(0), 2, Qt::Key_Right, Qt::ShiftModifier, 0, hex(2), 0, 1, 2},
        {0, hex(3), 1, Qt::Key_Down, Qt::ShiftModifier, 0, hex(b + 3), 0, 3, b + 3},
        {b, hex(3), 0, Qt::Key_Up, Qt::ShiftModifier, 0, hex(3), 0, b + 3, 3},
        {0, hex(last + b - 1), 0, Qt::Key_Right, Qt::ShiftModifier, 0, hex(last + b - 1), 2,
         last + b - 1, last + b},
        {end, hex(last + 4), 2, Qt::Key_Right, Qt::ShiftModifier, end, hex(last + 4), 2},
        {0, asc(2), b, Qt::Key_Right, Qt::ShiftModifier, 0, asc(3), 1, 3 * b, 3 * b + 1},
        // Off the page: a line for Up and Down, a byte for Left and Right.
        {0, hex(last + 3), 1, Qt::Key_Down, {}, b, hex(last + 3), 1},
        {b, hex(3), 1, Qt::Key_Up, {}, 0, hex(3), 1},
        {b, hex(0), 0, Qt::Key_Left, {}, b - 1, hex(0), 2},
        {0, hex(last + b - 1), 2, Qt::Key_Right, {}, 1, hex(last + b - 1), 0},
        // Not before the start of the file and not past its end.
        {0, hex(0), 0, Qt::Key_Left, {}, 0, hex(0), 0},
        {0, hex(3), 1, Qt::Key_Up, {}, 0, hex(3), 1},
        {end, hex(last + 4), 2, Qt::Key_Right, {}, end, hex(last + 4), 2},
        {end, hex(last - b + 7), 0, Qt::Key_Down, {}, end, hex(last - b + 7), 0},
        // A page that starts inside a line goes back to the file's start, from every cell of
        // its first line: where the line above begins before the file, to its first byte.
        {5, hex(b - 2), 0, Qt::Key_Up, {}, 0, hex(3), 0},
        {5, hex(2), 1, Qt::Key_Up, {}, 0, hex(0), 1},
        {5, asc(0), 2, Qt::Key_Up, {}, 0, asc(0), 0},
        {5, hex(0), 0, Qt::Key_Left, {}, 4, hex(0), 2},
        {5, asc(0), 0, Qt::Key_Left, {}, 0, asc(0), 5},
        // The character field: the same character above and below, across the line's ends.
        {0, asc(2), 3, Qt::Key_Down, {}, 0, asc(3), 3},
        {0, asc(2), 3, Qt::Key_Up, {}, 0, asc(1), 3},
        {0, asc(2), 1, Qt::Key_Right, {}, 0, asc(2), 2},
        {0, asc(2), b, Qt::Key_Right, {}, 0, asc(3), 0},
        {0, asc(2), 0, Qt::Key_Left, {}, 0, asc(1), b},
        {0, asc(0), 0, Qt::Key_Left, {}, 0, asc(0), 0},
        {0, asc(n - 1), b, Qt::Key_Right, {}, b, asc(n - 1), 0},
        {0, asc(n - 1), 4, Qt::Key_Down, {}, b, asc(n - 1), 4},
        {b, asc(0), 0, Qt::Key_Left, {}, 0, asc(0), b},
        // Down onto the short last line ends at its end; past it nothing moves.
        {end, asc(n - 2), 7, Qt::Key_Down, {}, end, asc(n - 1), 5},
        {end, asc(n - 1), 5, Qt::Key_Right, {}, end, asc(n - 1), 5},
        {end, asc(n - 1), 2, Qt::Key_Down, {}, end, asc(n - 1), 2},
        // Edit keys inside the field: by words, to its start or end; with Shift they choose
        // bytes, up to the line's start or end.
        {0, hex(3), 1, Qt::Key_Right, Qt::ControlModifier, 0, hex(3), 2},
        {0, hex(3), 1, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 0, hex(2), 0, 3, 2},
        // Shift+End stays on the line, behind its last byte, Shift+Home goes to its first.
        {0, hex(0), 1, Qt::Key_End, Qt::ShiftModifier, 0, hex(b - 1), 2, 0, b},
        {0, hex(b + 3), 1, Qt::Key_End, Qt::ShiftModifier, 0, hex(2 * b - 1), 2, b + 3, 2 * b},
        {0, hex(b + 3), 1, Qt::Key_Home, Qt::ShiftModifier, 0, hex(b), 0, b + 3, b},
        {0, hex(last + 3), 0, Qt::Key_End, Qt::ShiftModifier, 0, hex(last + b - 1), 2, last + 3,
         last + b},
        {0, asc(2), 3, Qt::Key_Home, Qt::ShiftModifier, 0, asc(2), 0, 2 * b + 3, 2 * b},
        {0, asc(2), 3, Qt::Key_End, Qt::ShiftModifier, 0, asc(2), b, 2 * b + 3, 3 * b},
        {end, asc(n - 1), 1, Qt::Key_End, Qt::ShiftModifier, end, asc(n - 1), 5, end + last + 1,
         end + last + 5},
        {0, asc(2), 3, Qt::Key_End, Qt::ControlModifier, 0, asc(2), b},
        {b, asc(2), 3, Qt::Key_Home, Qt::ControlModifier, b, asc(2), 0},
        // Shift with the page keys chooses a page more; with Ctrl they are no one's keys.
        {b, hex(2), 1, Qt::Key_PageDown, Qt::ShiftModifier, 2 * b, hex(last + 2), 0, b + 2,
         b + 2 + static_cast<int64_t>(n) * b},
        {b, hex(2), 1, Qt::Key_PageUp, Qt::ControlModifier, b, hex(2), 1},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " field " << c.focus.index
                                        << " caret " << c.caret << " key " << c.key);
        ASSERT_TRUE(m_doc.MoveToPosition(c.start, true));
        m_doc.UpdateAllViews(HINT_PAGE_LOADED);
        Place(c.focus, c.caret);
        ASSERT_EQ(Focus(), c.focus);
        ASSERT_EQ(CaretPos(), c.caret);
        Key(c.key, c.mods);
        EXPECT_EQ(m_doc.m_nPageStart, c.startAfter);
        EXPECT_EQ(Focus(), c.focusAfter);
        EXPECT_EQ(CaretPos(), c.caretAfter);
        EXPECT_FALSE(Field(Focus()).HasSelection());
        if (c.selAnchor == c.selCaret) {
            EXPECT_TRUE(m_view->Selection().IsEmpty());
        } else {
            EXPECT_EQ(m_view->Selection(), CSelection(c.selAnchor, c.selCaret));
        }
        if (c.focusAfter.kind == K::Hex) {
            // The cell shows its byte of the moved page.
            EXPECT_EQ(Text(c.focusAfter),
                      CViewPanes::AddressText((c.startAfter + c.focusAfter.index) % 256, true, 2));
        }
    }
    EXPECT_EQ(m_beeps, 0);
    EXPECT_TRUE(m_doc.m_arChanges.empty());
}

// The wheel moves the page under the caret: the caret stays on its byte, in either pane, while
// the byte is on the page; otherwise it goes to the first cell, as after every other move.
TEST_F(ViewTest, TheWheelKeepsTheCaretOnItsByteWhileItIsOnThePage) {
    OpenLines(60, 5);
    const int b = Bpl();
    const int n = m_view->Panes().Layout().GetLines();
    const int notch = QApplication::wheelScrollLines();
    ASSERT_LT(notch, n);
    const int64_t start = static_cast<int64_t>(notch) * b;
    const auto hex = [](int i) { return CFieldRef{K::Hex, i}; };
    const auto asc = [](int k) { return CFieldRef{K::Asc, k}; };
    struct WheelCase {
        CFieldRef focus;
        int caret;
        int angle; // negative: away from the file's start
        CFieldRef focusAfter;
        int caretAfter;
    };
    const WheelCase cases[] = {
        {hex(notch * b + 3), 1, -120, hex(3), 1},
        {asc(notch), 4, -120, asc(0), 4},
        {asc(notch), b, -120, asc(0), b},
        {hex(2), 2, 120, hex(notch * b + 2), 2},
        // Off the page.
        {hex(2), 1, -120, hex(0), 0},
        {asc(n - 1), 3, 120, hex(0), 0},
    };
    const QPoint over = m_view->FieldRect(hex(0)).center();
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "field " << c.focus.index << " caret " << c.caret << " angle " << c.angle);
        ASSERT_TRUE(m_doc.MoveToPosition(start, true));
        m_doc.UpdateAllViews(HINT_PAGE_LOADED);
        Place(c.focus, c.caret);
        ASSERT_EQ(CaretPos(), c.caret);
        QWheelEvent event(over, m_view->mapToGlobal(over), QPoint(), QPoint(0, c.angle),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view.get(), &event);
        ASSERT_EQ(m_doc.m_nPageStart, c.angle < 0 ? start + start : 0);
        EXPECT_EQ(Focus(), c.focusAfter);
        EXPECT_EQ(CaretPos(), c.caretAfter);
    }
}

TEST_F(ViewTest, ThePositionFlashAlternatesCharacterAndCellTenTimes) {
    OpenLines(4, 0);
    const int b = Bpl();
    struct Step {
        CFieldRef focus;
        int start;
        int end;
    };
    std::vector<Step> steps;
    m_view->SetFlashPause([&] {
        int start = -1;
        int end = -1;
        Caret(start, end);
        steps.push_back({Focus(), start, end});
    });
    const CFieldRef cell{K::Hex, 2 * b + 3};
    Click(cell, 1);
    ASSERT_EQ(Focus(), cell);
    ASSERT_EQ(CaretPos(), 1);
    m_doc.UpdateAllViews(HINT_SHOW_POSITION);
    ASSERT_EQ(steps.size(), 20U);
    for (size_t n = 0; n < steps.size(); n += 2) {
        EXPECT_EQ(steps[n].focus, (CFieldRef{K::Asc, 2}));
        EXPECT_EQ(steps[n].start, 3);
        EXPECT_EQ(steps[n].end, 4);
        EXPECT_EQ(steps[n + 1].focus, cell);
        EXPECT_EQ(steps[n + 1].start, 0);
        EXPECT_EQ(steps[n + 1].end, 2);
    }
    EXPECT_EQ(Focus(), cell);
    EXPECT_EQ(CaretPos(), 1);
    EXPECT_FALSE(Field(cell).HasSelection());

    // From a character field: its character first, then the cell.
    steps.clear();
    Click({K::Asc, 1}, 4);
    m_doc.UpdateAllViews(HINT_SHOW_POSITION);
    ASSERT_EQ(steps.size(), 20U);
    EXPECT_EQ(steps[0].focus, (CFieldRef{K::Asc, 1}));
    EXPECT_EQ(steps[0].start, 4);
    EXPECT_EQ(steps[1].focus, (CFieldRef{K::Hex, b + 4}));
    EXPECT_EQ(Focus(), (CFieldRef{K::Asc, 1}));
    EXPECT_EQ(CaretPos(), 4);

    // Behind the last character, and in an address field, nothing happens.
    steps.clear();
    Click({K::Asc, 1}, b + 3);
    ASSERT_EQ(CaretPos(), b);
    m_doc.UpdateAllViews(HINT_SHOW_POSITION);
    Click({K::Adr, 1});
    ASSERT_EQ(Focus(), (CFieldRef{K::Adr, 1}));
    m_doc.UpdateAllViews(HINT_SHOW_POSITION);
    EXPECT_TRUE(steps.empty());
    // The address field only shows its text: typing leaves it as it is, without a beep.
    const std::u32string address = Text({K::Adr, 1});
    Key(Qt::Key_1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text({K::Adr, 1}), address);
    EXPECT_EQ(m_beeps, 0);
}

TEST_F(ViewTest, RemovingAllMarksKeepsTheFocusedField) {
    OpenLines(3, 0);
    m_doc.SetMark(1, true);
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    ASSERT_TRUE(Cell(1).IsMarked());
    Click({K::Asc, 1}, 3);
    ASSERT_EQ(CaretPos(), 3);
    m_doc.RemoveAllMarks();
    EXPECT_FALSE(Cell(1).IsMarked());
    EXPECT_EQ(Focus(), (CFieldRef{K::Asc, 1}));
    EXPECT_EQ(CaretPos(), 0);
    EXPECT_TRUE(m_view->hasFocus());
    // Hints that are no update do nothing; a page load puts the focus on the first cell.
    m_doc.UpdateAllViews(0);
    m_doc.UpdateAllViews(9);
    EXPECT_EQ(Focus(), (CFieldRef{K::Asc, 1}));
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 0}));
}

TEST_F(ViewTest, TheMousePositionShowsOverCellsAndClearsInTheMargin) {
    OpenLines(3, 2);
    const int b = Bpl();
    ASSERT_TRUE(m_doc.MoveTo(b, true));
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    struct MoveCase {
        QPoint at;
        std::vector<int64_t> shown;
    };
    const QPoint margin(3, 3);
    const MoveCase cases[] = {
        {At({K::Hex, b + 1}), {b + b + 1}},
        {margin, {-1}},
        {At({K::Hex, 5}), {b + 5}},
        {At({K::Adr, 1}), {}},
        {At({K::Asc, 0}), {}},
        // Past the file end the cells are disabled: the view itself is under the mouse.
        {At({K::Hex, 2 * b + 4}), {-1}},
        {At({K::Asc, 4}), {-1}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.at.x());
        m_frame.m_positions.clear();
        QTest::mouseMove(m_view.get(), c.at);
        EXPECT_EQ(m_frame.m_positions, c.shown);
    }
}

TEST_F(ViewTest, DeletePasteCutAndTheContextMenuCannotChangeAField) {
    Open(Pattern(64));
    Click({K::Asc, 0}, 1);
    const std::u32string before = Text({K::Asc, 0});
    Key(Qt::Key_Delete);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Backspace, Qt::AltModifier);
    const QPoint inside = At({K::Asc, 0}, 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, m_view->mapToGlobal(inside));
    QApplication::sendEvent(m_view.get(), &menu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseClick(m_view.get(), Qt::MiddleButton, {}, At({K::Asc, 0}, 1));
    EXPECT_EQ(Text({K::Asc, 0}), before);
    EXPECT_TRUE(m_doc.m_arChanges.empty());
    EXPECT_EQ(m_beeps, 1);
}

TEST_F(ViewTest, TheMainWindowsKeysWinOverTheFields) {
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool fieldKey;
        const char* text = "";
    };
    const KeyCase cases[] = {
        {Qt::Key_Home, {}, false},
        {Qt::Key_End, {}, false},
        {Qt::Key_PageUp, {}, false},
        {Qt::Key_PageDown, {}, false},
        {Qt::Key_F3, {}, false},
        {Qt::Key_F6, Qt::ShiftModifier, false},
        {Qt::Key_P, Qt::ControlModifier, false},
        {Qt::Key_O, Qt::ControlModifier, false},
        {Qt::Key_C, Qt::ControlModifier, false},
        {Qt::Key_V, Qt::ControlModifier, false},
        {Qt::Key_X, Qt::ControlModifier, false},
        {Qt::Key_Z, Qt::ControlModifier, false},
        {Qt::Key_Insert, Qt::ControlModifier, false},
        {Qt::Key_Insert, Qt::ShiftModifier, false},
        {Qt::Key_Delete, Qt::ShiftModifier, false},
        {Qt::Key_Backspace, Qt::AltModifier, false},
        {Qt::Key_A, {}, true, "a"},
        {Qt::Key_0, {}, true, "0"},
        {Qt::Key_Space, {}, true, " "},
        {Qt::Key_Backspace, {}, true, "\b"},
    };
    QMainWindow window;
    auto* view = new CPyxwellView(m_doc, m_profile, &m_frame);
    window.setCentralWidget(view);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(m_doc.OpenDocumentFile(m_dir.Write("data.bin", Pattern(64))),
              CPyxwellDoc::OpenResult::Opened);
    int beeps = 0;
    view->SetBeep([&] { ++beeps; });
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.mods);
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.mods, QString::fromLatin1(c.text));
        QApplication::sendEvent(view, &override);
        EXPECT_EQ(override.isAccepted(), c.fieldKey);
        if (c.fieldKey)
            continue;
        QAction action(&window);
        action.setShortcut(QKeySequence(c.key | c.mods));
        window.addAction(&action);
        int fired = 0;
        QObject::connect(&action, &QAction::triggered, [&] { ++fired; });
        view->setFocus();
        QTest::keyClick(view, c.key, c.mods);
        EXPECT_EQ(fired, 1);
        window.removeAction(&action);
        // Without a command the key is still no field's: the caret stays where it was.
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, c.key, c.mods);
        EXPECT_EQ(view->Panes().Hex()[0].GetWindowText(), U"00");
        EXPECT_EQ(view->Panes().Hex()[0].GetCaret(), 1);
        view->OnUpdate(HINT_PAGE_LOADED, nullptr);
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(m_doc.m_arChanges.empty());
}

// The window's commands decide which keys are its own: a key without a command keeps its
// meaning in the fields, and a key that a command takes never reaches them.
TEST_F(ViewTest, TheWindowsCommandsDecideWhichKeysAreItsOwn) {
    Open(Pattern(64));
    m_frame.m_frameKeys = {QKeyCombination(Qt::ControlModifier, Qt::Key_K)};
    Click({K::Asc, 0}, 3);
    Key(Qt::Key_Home);
    EXPECT_EQ(CaretPos(), 0);
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(m_doc.m_arChanges, (std::map<int64_t, int>{{0, 0x07}}));
    Key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(m_doc.m_arChanges, (std::map<int64_t, int>{{0, 0x07}}));
    EXPECT_EQ(CaretPos(), 1);
    EXPECT_EQ(m_beeps, 0);
}

TEST_F(ViewTest, AWindowTooSmallShowsAnEmptyView) {
    Open(Pattern(64), 100, 30);
    EXPECT_EQ(m_view->GetPageBytes(), 0U);
    EXPECT_TRUE(m_view->Panes().Hex().empty());
    EXPECT_TRUE(Focus().IsNone());
    EXPECT_FALSE(m_view->grab().isNull());
    QTest::mouseMove(m_view.get(), QPoint(50, 15));
    EXPECT_EQ(m_frame.m_positions, std::vector<int64_t>{-1});
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(50, 15));
    Key(Qt::Key_Tab);
    Key(Qt::Key_A);
    Key(Qt::Key_Space);
    m_doc.UpdateAllViews(HINT_SHOW_POSITION);
    m_view->ToggleMarkAtFocus();
    EXPECT_EQ(m_beeps, 0);
    EXPECT_TRUE(m_doc.GetMarks().empty());
    m_view->resize(800, 600);
    EXPECT_GT(m_view->GetPageBytes(), 64U);
    EXPECT_EQ(m_doc.m_nPageBytes, 64U);
    EXPECT_EQ(Text({K::Hex, 63}), U"3F");
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 0}));
}

TEST_F(ViewTest, MoreThan99LinesWork) {
    OpenLines(150, 0, 800, 4000);
    const int lines = m_view->Panes().Layout().GetLines();
    ASSERT_GT(lines, 140);
    const int b = Bpl();
    EXPECT_EQ(m_view->GetPageBytes(), static_cast<uint32_t>(lines * b));
    Click({K::Asc, 120}, 1);
    ASSERT_EQ(Focus(), (CFieldRef{K::Asc, 120}));
    Key(Qt::Key_K);
    EXPECT_EQ(Text({K::Hex, 120 * b + 1}), U"6B");
    EXPECT_EQ(m_doc.m_arChanges.at(120 * b + 1), 'k');
    Click({K::Hex, 149 * b + b - 1});
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), (CFieldRef{K::Asc, 149}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 0}));
    QTest::mouseMove(m_view.get(), At({K::Hex, 140 * b}));
    EXPECT_EQ(m_frame.m_positions.back(), 140 * b);
    EXPECT_FALSE(m_view->grab().isNull());
}

TEST_F(ViewTest, ChangedOptionsRebuildTheFieldsAndShowTheLength) {
    UseProfile();
    OpenLines(2, 0);
    const int64_t length = m_doc.m_nFileLength;
    EXPECT_EQ(Text({K::Adr, 1}), CViewPanes::AddressText(Bpl(), false, 3));
    EXPECT_FALSE(m_view->Panes().IsFlat());
    m_profile.WriteInt(PROFILE_PARAM, PROFILE_ADR_HEX, 1);
    m_profile.WriteInt(PROFILE_PARAM, PROFILE_FLACH, 1);
    Click({K::Asc, 1}, 2);
    m_doc.UpdateAllViews(HINT_OPTIONS_CHANGED);
    EXPECT_TRUE(m_view->Panes().IsFlat());
    EXPECT_EQ(Text({K::Adr, 1}), CViewPanes::AddressText(Bpl(), true, 3));
    EXPECT_EQ(m_frame.m_lengths, std::vector<int64_t>{length});
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 0}));
    EXPECT_FALSE(m_view->grab().isNull());
}

TEST_F(ViewTest, AResizeKeepsThePageStartAndRefills) {
    OpenLines(100, 0);
    const int b = Bpl();
    ASSERT_TRUE(m_doc.MoveTo(POS_NEXT, true));
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    const int64_t start = m_doc.m_nPageStart;
    ASSERT_GT(start, 0);
    Click({K::Asc, 0}, 1);
    m_view->resize(600, 400);
    EXPECT_EQ(m_doc.m_nPageStart, start);
    EXPECT_LT(Bpl(), b);
    EXPECT_EQ(m_doc.m_nPageBytes, m_view->GetPageBytes());
    EXPECT_EQ(Text({K::Hex, 0}), CViewPanes::AddressText(start % 256, true, 2));
    EXPECT_EQ(Focus(), (CFieldRef{K::Hex, 0}));
}

} // namespace
