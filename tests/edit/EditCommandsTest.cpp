/*
 * Drives the main window through the fixture with keys, clicks and command ids, and checks the
 * document's changes, the clipboard, the selection and the fake UI's messages. Copying is tested
 * in both panes, in every copy format and at the 16 MiB clipboard limit. Pasting is tested for
 * overwriting, for refusals that change nothing, for round trips of each copy format and at the 1
 * MiB paste limit. Further tests cover undo and redo moving to the change's page, choosing bytes
 * with keys and the mouse, the range dialog, mark-to-mark choice and saving a range.
 */
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "edit/CDlgSelectRange.h"
#include "edit/CEditCommands.h"
#include "frame/CMainFrame.h"
#include "frame/CMyStatusBar.h"
#include "frame/CommandIds.h"
#include "tests/edit/EditCommandsFixture.h"
#include "overview/COverviewPane.h"
#include "platform/CProfileStore.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TempDir.h"
#include "view/CPyxwellView.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using EditCommandsTest = EditCommandsFixture;

// Ctrl+C copies the caret's byte or the chosen bytes as the pane shows them, changes included;
// "Kopieren als" gives the other texts.
TEST_F(EditCommandsTest, CopyAsThePaneShowsAndKopierenAls) {
    Open({'M', 'Z', 0x90, 0x00, 0x0A, 0x41, 0xE4});
    Click({K::Hex, 1});
    // With nothing chosen, Ctrl+C copies only the caret's byte: Z as 5A.
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("5A"));
    // The change is set directly on the doc. The copy below then shows 91 rather than the file's
    // 90, which shows that copies read changed bytes.
    m_doc.SetByte(2, 0x91);
    // Three Shift+Right presses from the caret at 1 choose bytes 1 to 3. Ctrl+Insert copies the
    // same way as Ctrl+C.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("5A 91 00"));
    // Each format covers the same three bytes 5A 91 00. The text form shows 0x91 as U+2018 and the
    // zero as a dot. Base64 of three bytes is four characters with no padding. Python uses
    // lower-case escapes.
    const std::pair<int, QString> formats[] = {
        {ID_KOPIEREN_HEX, QStringLiteral("5A 91 00")},
        {ID_KOPIEREN_TEXT, QStringLiteral("Z\u2018.")},
        {ID_KOPIEREN_C_ARRAY, QStringLiteral("{ 0x5A, 0x91, 0x00 }")},
        {ID_KOPIEREN_BASE64, QStringLiteral("WpEA")},
        {ID_KOPIEREN_PYTHON, QStringLiteral("b'\\x5a\\x91\\x00'")},
    };
    for (const auto& [id, text] : formats) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Run(id));
        EXPECT_EQ(Clipboard(), text);
    }
    // In the character pane: the characters shown.
    Click({K::Asc, 0});
    // Shift+End chooses from byte 0 to the last byte. The zero and the newline byte appear as
    // dots.
    Key(Qt::Key_End, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("MZ\u2018..A\u00E4"));
}

TEST_F(EditCommandsTest, MoreThan16MiBGoesIntoAFileInstead) {
    // 16 MiB plus one byte of holes, one byte over the copy limit.
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(m_dir.Sparse("big", (int64_t{16} << 20) + 1)));
    // Setting a known clipboard text lets the check below see that a refused copy leaves the
    // clipboard untouched.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(View().Selection(), CSelection(0, (int64_t{16} << 20) + 1));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    // The message counts bytes with dots as thousands separators and names the command to use
    // instead.
    EXPECT_NE(m_ui.m_messages[0].find("16.777.217 Byte"), std::string::npos) << m_ui.m_messages[0];
    EXPECT_NE(m_ui.m_messages[0].find("„Bereich speichern unter …“"), std::string::npos);
    // One byte less fits.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // 16 MiB hex pairs with a space between each pair: three characters per byte, minus the
    // missing final space.
    EXPECT_EQ(Clipboard().size(), 3 * (16 << 20) - 1);
}

// A paste overwrites from the caret as one step; what is refused changes nothing.
TEST_F(EditCommandsTest, PasteOverwritesOrIsRefusedWhole) {
    Open(Pattern(100));
    Click({K::Hex, 10});
    // 0x prefixes, commas and lower-case pairs in one text are all read as hex bytes.
    QApplication::clipboard()->setText(QStringLiteral("0xDE, 0xAD be ef"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_doc.m_arChanges, (Changes{{10, 0xDE}, {11, 0xAD}, {12, 0xBE}, {13, 0xEF}}));
    EXPECT_EQ(View().Panes().Hex()[12].GetWindowText(), U"BE");
    // A single Ctrl+Z takes back all four bytes, so the paste was one step.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(m_doc.HasChanges());

    struct Refused {
        CFieldRef at;
        QString text;
        std::string message;
    };
    // A bad token refuses the whole text, even with good bytes before it. Three bytes at 98
    // overrun the 100-byte file by one. In the character pane, a character with no Windows-1252
    // byte refuses the paste.
    const Refused cases[] = {
        {{K::Hex, 10}, QStringLiteral("DE AD X"), "„X“ ist kein solches Byte"},
        {{K::Hex, 98},
         QStringLiteral("01 02 03"),
         "Die 3 Byte passen nicht mehr in die Datei: ab Position 98 sind es nur noch 2 Byte."},
        {{K::Asc, 0}, QStringLiteral("a\u0142"), "„\u0142“ (U+0142) gibt es in Windows-1252 nicht"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.message);
        // Messages are cleared for each case, so every case must produce exactly one.
        m_ui.m_messages.clear();
        Click(c.at);
        QApplication::clipboard()->setText(c.text);
        Key(Qt::Key_Insert, Qt::ShiftModifier);
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_NE(m_ui.m_messages[0].find(c.message), std::string::npos) << m_ui.m_messages[0];
        EXPECT_FALSE(m_doc.HasChanges());
    }
    // Characters in the character pane, over the chosen bytes from their start.
    Click({K::Asc, 0});
    // The caret moves to byte 1 and Shift+Right chooses that byte alone. Two characters still
    // write bytes 1 and 2, so the choice sets where the paste starts, not how far it reaches.
    Key(Qt::Key_Right);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    QApplication::clipboard()->setText(QStringLiteral("H\u00E4"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_doc.m_arChanges, (Changes{{1, 'H'}, {2, 0xE4}}));
}

// Every form "Kopieren als" writes pastes back: hex, C array and Python bytes with Ctrl+V in
// the hex pane, Base64 with "Einfügen als", which also reads hex and text from either pane.
TEST_F(EditCommandsTest, WhatIsCopiedPastesBack) {
    std::vector<unsigned char> bytes = Pattern(100);
    // The first 20 bytes become C0 plus their index, so the expected changes can be computed from
    // the index.
    for (size_t i = 0; i < 20; ++i)
        bytes[i] = static_cast<unsigned char>(0xC0 + i);
    Open(bytes);
    struct Case {
        int copy;
        int paste;
        CFieldRef at;
    };
    const Case cases[] = {
        {ID_KOPIEREN_HEX, ID_EDIT_PASTE, {K::Hex, 40}},
        {ID_KOPIEREN_C_ARRAY, ID_EDIT_PASTE, {K::Hex, 40}},
        {ID_KOPIEREN_PYTHON, ID_EDIT_PASTE, {K::Hex, 40}},
        {ID_KOPIEREN_BASE64, ID_EINFUEGEN_BASE64, {K::Hex, 40}},
        {ID_KOPIEREN_HEX, ID_EINFUEGEN_HEX, {K::Asc, 1}},
        {ID_KOPIEREN_BASE64, ID_EINFUEGEN_BASE64, {K::Asc, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.copy << " " << c.paste);
        // The choice is set afresh in each case, because the click below ends it.
        View().SetSelection({0, 20});
        ASSERT_TRUE(Run(c.copy));
        Click(c.at);
        // The pasted bytes must start at the caret's place after the click.
        const int64_t at = View().Panes().CaretPlace();
        ASSERT_TRUE(Run(c.paste));
        ASSERT_TRUE(m_ui.m_messages.empty()) << m_ui.m_messages[0];
        std::map<int64_t, int> expected;
        for (int64_t i = 0; i < 20; ++i)
            expected[at + i] = 0xC0 + static_cast<int>(i);
        EXPECT_EQ(m_doc.m_arChanges, expected);
        // Undoing each paste leaves the next case with no changes, so its expected map stays
        // exact.
        m_doc.Undo();
    }
    // Base64 is read as Base64 only when it is chosen; "Einfügen als Text" takes characters.
    ASSERT_TRUE(Run(ID_KOPIEREN_BASE64));
    Click({K::Hex, 40});
    // After a Base64 copy, a plain paste in the hex pane reads the text as hex and is refused.
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].find("ist kein solches Byte"), std::string::npos);
    QApplication::clipboard()->setText(QStringLiteral("4D"));
    // The caret is still at 40. The text 4D goes in as the two characters '4' and 'D', not as the
    // byte 4D.
    ASSERT_TRUE(Run(ID_EINFUEGEN_TEXT));
    EXPECT_EQ(m_doc.m_arChanges, (Changes{{40, '4'}, {41, 'D'}}));
}

// A copy of 1 MiB as hex pastes back whole, three characters a byte; one byte more is refused,
// and the message counts bytes.
TEST_F(EditCommandsTest, APasteOfExactly1MiBAsHex) {
    const int64_t mib = CEditCommands::PASTE_LIMIT;
    // 2 MiB plus 4 bytes gives room to paste 1 MiB from mib + 2; the last change lands at 2 MiB +
    // 1, within the file.
    Open(Pattern(static_cast<size_t>(2 * mib + 4)));
    View().SetSelection({0, mib});
    ASSERT_TRUE(Run(ID_KOPIEREN_HEX));
    // mib hex pairs with single spaces between them come to 3 * mib - 1 characters.
    ASSERT_EQ(Clipboard().size(), 3 * mib - 1);
    // Two bytes on, so that every byte pasted differs from the one it overwrites.
    View().ShowByte(mib + 2);
    // An empty choice makes the paste start at the caret.
    View().SetSelection({});
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_TRUE(m_ui.m_messages.empty()) << m_ui.m_messages[0];
    EXPECT_EQ(static_cast<int64_t>(m_doc.m_arChanges.size()), mib);
    EXPECT_EQ(m_doc.m_arChanges.begin()->first, mib + 2);
    EXPECT_EQ(m_doc.m_arChanges.rbegin()->first, 2 * mib + 1);
    m_doc.Undo();

    // One byte over the limit refuses the paste whole; nothing is cut down to the limit.
    View().SetSelection({0, mib + 1});
    ASSERT_TRUE(Run(ID_KOPIEREN_HEX));
    View().SetSelection({});
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0], "Die Zwischenablage hält mehr, als auf einmal eingefügt wird: "
                                  "höchstens 1.048.576 Byte; eingefügt wurde nichts.");
    EXPECT_FALSE(m_doc.HasChanges());
}

// Typed bytes on two pages taken back from a third page, and brought again: the page goes to
// each change, and with all taken back nothing is changed.
TEST_F(EditCommandsTest, UndoAndRedoGoToTheChange) {
    Open(Pattern(40000));
    Click({K::Hex, 2});
    // Two typed hex digits write one byte: 41 at 2.
    Key(Qt::Key_4);
    Key(Qt::Key_1);
    // The second typed byte lands at m_nPage, on the next page. Two more PageDowns leave the view
    // on a page with neither change.
    Key(Qt::Key_PageDown);
    Key(Qt::Key_4);
    Key(Qt::Key_2);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_doc.m_arChanges, (Changes{{2, 0x41}, {m_nPage, 0x42}}));

    // Undo takes back only the latest change and brings its page back, with the caret on the
    // changed byte.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_doc.m_arChanges, (Changes{{2, 0x41}}));
    EXPECT_LE(m_doc.m_nPageStart, m_nPage);
    EXPECT_EQ(View().Panes().CaretFilePos(), m_nPage);
    // Alt+Backspace also undoes; after it the first page and byte 2 are shown again.
    Key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_FALSE(m_doc.HasChanges());
    EXPECT_EQ(m_doc.m_nPageStart, 0);
    EXPECT_EQ(View().Panes().CaretFilePos(), 2);
    EXPECT_EQ(View().Panes().Hex()[2].GetWindowText(), U"02");
    EXPECT_FALSE(View().Panes().Hex()[2].IsChanged());
    // Running the event loop briefly lets the actions' states catch up. With no changes left,
    // Speichern unter is off.
    Idle();
    EXPECT_FALSE(m_pFrame->Action(ID_FILE_SAVE_AS)->isEnabled());

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(View().Panes().Hex()[2].GetWindowText(), U"41");
    EXPECT_TRUE(View().Panes().Hex()[2].IsChanged());
    // Ctrl+Shift+Z redoes like Ctrl+Y and goes to the page of the second change.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_doc.m_arChanges, (Changes{{2, 0x41}, {m_nPage, 0x42}}));
    EXPECT_EQ(View().Panes().CaretFilePos(), m_nPage);
}

// The choice grows across pages, shows in the status bar and in the highlight, with changed
// and marked bytes still told apart; a click ends it.
TEST_F(EditCommandsTest, ChoosingBytesWithKeysAndTheMouse) {
    Open(Pattern(40000));
    m_doc.SetByte(3, 0x33);
    m_doc.SetMark(4, true);
    // A changed byte at 3 and a marked byte at 4; the page-load hint makes the view show both.
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    Click({K::Hex, 2});
    // Shift+PageDown grows the choice from the caret at 2 by one page.
    Key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(View().Selection(), CSelection(2, 2 + m_nPage));
    EXPECT_EQ(SelectionText(), QStringLiteral("Auswahl ab 2, %1 Byte").arg(m_nPage));
    EXPECT_TRUE(m_pFrame->StatusBar()->SelectionLabel()->isVisible());
    EXPECT_TRUE(StripShowsSelection());
    // Shift+PageUp brings the end back to the anchor. The empty choice that results is not shown
    // in the strip.
    Key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_TRUE(View().Selection().IsEmpty());
    EXPECT_FALSE(StripShowsSelection());
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    const QPalette& pal = View().palette();
    const QColor highlight = pal.color(QPalette::Highlight);
    EXPECT_EQ(View().FieldBackground({K::Hex, 2}), highlight);
    // Bytes 2 to 4 are chosen. Changed byte 3 and marked byte 4 keep colours of their own, which
    // differ from the highlight, from unchosen byte 7 and from each other.
    for (const int i : {3, 4}) {
        const QColor bg = View().FieldBackground({K::Hex, i});
        EXPECT_NE(bg, highlight);
        EXPECT_NE(bg, View().FieldBackground({K::Hex, 7}));
    }
    EXPECT_NE(View().FieldBackground({K::Hex, 3}), View().FieldBackground({K::Hex, 4}));
    EXPECT_EQ(View().FieldBackground({K::Hex, 5}), pal.color(QPalette::Base));
    int from = 0;
    int to = 0;
    // Row 0's chosen columns are 2 to 5, with the end one past the last chosen byte.
    View().Panes().SelectedColumns(0, from, to);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 5);

    Click({K::Hex, 9});
    EXPECT_TRUE(View().Selection().IsEmpty());
    EXPECT_FALSE(m_pFrame->StatusBar()->SelectionLabel()->isVisible());
    // Shift with a click grows from the caret; dragging from a byte keeps it chosen.
    Click({K::Hex, 12}, Qt::ShiftModifier);
    // Shift+click at 12 from the caret at 9 chooses 9 to 12; the end at 13 is exclusive.
    EXPECT_EQ(View().Selection(), CSelection(9, 13));
    // A press at 20 followed by a move inside the same field chooses nothing yet. A drag back to
    // 17 anchors at 21, so byte 20 stays chosen. Releasing at 22 gives 20 to 22.
    QTest::mousePress(&View(), Qt::LeftButton, {}, View().FieldRect({K::Hex, 20}).center());
    QTest::mouseMove(&View(), View().FieldRect({K::Hex, 20}).center() + QPoint(1, 0));
    EXPECT_TRUE(View().Selection().IsEmpty());
    QTest::mouseMove(&View(), View().FieldRect({K::Hex, 17}).center());
    EXPECT_EQ(View().Selection(), CSelection(21, 17));
    QTest::mouseMove(&View(), View().FieldRect({K::Hex, 22}).center());
    QTest::mouseRelease(&View(), Qt::LeftButton, {}, View().FieldRect({K::Hex, 22}).center());
    EXPECT_EQ(View().Selection(), CSelection(20, 23));
}

// Alles auswählen, Bereich auswählen, Von Markierung bis Markierung and Bereich speichern unter.
TEST_F(EditCommandsTest, SelectionCommandsAndSavingARange) {
    const auto bytes = Pattern(40000);
    Open(bytes);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(View().Selection(), CSelection(0, 40000));

    // Ctrl+E opens the range dialog. 0x7530 is 30000. The second field starts as the end of the
    // current choice, 39999. Switching to length turns it into 39999 - 30000 + 1 = 10000.
    Key(Qt::Key_E, Qt::ControlModifier);
    CDlgSelectRange* dialog = Commands().RangeDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->StartField()->setText(QStringLiteral("0x7530"));
    // The end of the choice becomes its length and back.
    ASSERT_EQ(dialog->SecondField()->text(), QStringLiteral("39999"));
    dialog->LengthOption()->setChecked(true);
    EXPECT_EQ(dialog->SecondField()->text(), QStringLiteral("10000"));
    dialog->EndOption()->setChecked(true);
    EXPECT_EQ(dialog->SecondField()->text(), QStringLiteral("39999"));
    dialog->LengthOption()->setChecked(true);
    dialog->SecondField()->setText(QStringLiteral("20000"));
    dialog->accept();
    // 20000 bytes from 30000 would run past the 40000-byte file, so the dialog stays open with one
    // message.
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0],
              "Ab 30.000 sind nur noch 10.000 Byte in der Datei, nicht 20.000.");
    EXPECT_TRUE(dialog->isVisible());
    // 0x10 is 16 bytes. The choice becomes 30000 to 30016, and the page moves so that it contains
    // 30000.
    dialog->SecondField()->setText(QStringLiteral("0x10"));
    dialog->accept();
    EXPECT_EQ(View().Selection(), CSelection(30000, 30016));
    EXPECT_LE(m_doc.m_nPageStart, 30000);
    EXPECT_GT(m_doc.m_nPageStart + m_nPage, 30000);

    // The two marks lie around the caret at 30000. The command chooses from the first mark up to
    // the second, with the end exclusive.
    m_doc.SetMark(29995, true);
    m_doc.SetMark(30040, true);
    Click({K::Hex, static_cast<int>(30000 - m_doc.m_nPageStart)});
    EXPECT_TRUE(Run(ID_MARKIERUNG_BIS_MARKIERUNG));
    EXPECT_EQ(View().Selection(), CSelection(29995, 30040));
    // A change inside the range goes into the saved file; expected[1] is byte 29996.
    m_doc.SetByte(29996, 0xEE);
    m_ui.m_strSaveAsPath = m_dir.File("range.bin");
    EXPECT_TRUE(Run(ID_BEREICH_SPEICHERN));
    auto expected = std::vector<unsigned char>(bytes.begin() + 29995, bytes.begin() + 30040);
    expected[1] = 0xEE;
    EXPECT_EQ(ReadAll(m_dir.File("range.bin")), expected);
    // The proposed name adds the range's first and last positions, 29995 and 30039, to the file's
    // name.
    EXPECT_EQ(m_ui.m_proposedNames.back(), m_dir.File("data_29995-30039.bin"));
}

} // namespace
