/*
 * Drives the compare command through a real main window on a 4000-byte file, with a fake UI
 * answering the message boxes and the file dialog. The tests follow a comparison from the dialog
 * through the background task to its shown result: marks, message, status label, overview strip,
 * cell colours and tool tips. They then check its end by command, by opening another file, by a
 * file written while it runs, and by cancel.
 */
#include "compare/CCompareCommand.h"
#include "compare/CDlgCompare.h"
#include "compare/CDlgCompareProgress.h"
#include "doc/CPyxwellDoc.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "overview/COverviewPane.h"
#include "platform/CProfileStore.h"
#include "view/CPyxwellView.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using K = CFieldRef::Kind;

// Cell backgrounds expected for a byte that differs from the other file and for a byte changed but
// not saved.
const QColor DIFFERENT(255, 200, 80);
const QColor CHANGED(255, 128, 128);

// The main window on a file of the counting pattern, with a profile of its own.
class CompareCommandTest : public ::testing::Test {
protected:
    CompareCommandTest() {
        m_doc.SetUi(&m_ui);
        m_pFrame = std::make_unique<CMainFrame>(m_doc, m_ui, m_profile);
        m_pFrame->resize(900, 500);
        // Shown at a fixed size so the view lays out its cells and field positions can be hit.
        m_pFrame->show();
        m_pFrame->OpenDocumentFile(m_dir.Write("a.bin", Pattern(4000)));
    }
    ~CompareCommandTest() override {
        // The frame holds references to the document, fake UI and profile, so it goes first. The
        // posted deferred deletes then run, so no widget from this test outlives it.
        m_pFrame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CCompareCommand& Command() { return m_pFrame->Compare(); }
    // The window goes on while the comparison runs; its end shows once its task has ended.
    bool WaitForTheComparison() {
        // qWaitFor gives false if the task is still running at its timeout, and the progress
        // dialog must also be gone.
        return QTest::qWaitFor([&] { return !Command().Comparison().IsRunning(); }) &&
               Command().Progress() == nullptr;
    }
    CPyxwellView& View() { return *m_pFrame->View(); }
    bool Enabled(int id) {
        // Action states are refreshed on demand, so they are updated before being read.
        m_pFrame->UpdateCommandUi();
        return m_pFrame->Action(id)->isEnabled();
    }
    QPoint Centre(CFieldRef ref) { return View().FieldRect(ref).center(); }
    // Whether the overview strip shows a row of differences.
    bool StripShowsDifferences() {
        return !FlaggedRows(m_pFrame->Overview()->Strip()->HighlightRows(
                                COverviewStrip::EHighlight::Difference))
                    .empty();
    }

    TempDir m_dir;
    CProfileStore m_profile{m_dir.File("pyxwell.ini")};
    CFakeUi m_ui;
    CPyxwellDoc m_doc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

TEST_F(CompareCommandTest, ComparesThroughTheDialogAndShowsTheDifferences) {
    // Differences: positions 2 and 3 form one run, 3000 another, and the unsaved byte at 9 a
    // third; mark 1 exists beforehand.
    std::vector<unsigned char> other = Pattern(4000);
    other[2] = 0xEE;
    other[3] = 0xEF;
    other[3000] = 0;
    const std::string pathB = m_dir.Write("b.bin", other);
    m_doc.SetMark(1, true);
    m_doc.SetByte(9, 0x99);
    ASSERT_FALSE(Enabled(ID_VERGLEICH_BEENDEN));

    ASSERT_TRUE(m_pFrame->RunCommand(ID_VERGLEICHEN));
    CDlgCompare* dialog = Command().Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The note on unsaved changes shows because byte 9 was changed.
    EXPECT_TRUE(dialog->ChangedNote()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->ReplaceMode()->isChecked());
    // "Durchsuchen ..." takes the file from the file dialog.
    m_ui.m_strOpenPath = pathB;
    // The fake UI answers the file dialog with the path set just above.
    dialog->BrowseButton()->click();
    EXPECT_EQ(dialog->PathField()->text().toStdString(), pathB);
    // Adding keeps mark 1 beside the first byte of each of the three runs.
    dialog->AddMode()->setChecked(true);
    dialog->CompareButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(WaitForTheComparison());

    ASSERT_TRUE(Command().IsActive());
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{1, 2, 9, 3000}));
    ASSERT_EQ(m_ui.m_messages.size(), 1U);
    EXPECT_EQ(m_ui.m_messages[0],
              "4 Byte in 3 Abschnitten sind verschieden.\nJeder Abschnitt ist an seinem ersten "
              "Byte markiert.\nVerglichen wurde die geöffnete Datei mit ihren ungespeicherten "
              "Änderungen.");
    EXPECT_TRUE(Enabled(ID_VERGLEICH_BEENDEN));
    EXPECT_TRUE(Command().StatusLabel()->isVisibleTo(m_pFrame.get()));
    EXPECT_EQ(Command().StatusLabel()->text(), QStringLiteral("Vergleich mit b.bin"));
    EXPECT_TRUE(StripShowsDifferences());

    // The page starts at the first difference: 2 and 3 differ, 9 is the changed byte that
    // differs (changed wins), 4 is as it was.
    ASSERT_EQ(m_doc.m_nPageStart, 2);
    // With the page at 2, hex field i shows position 2 + i. Fields 0 and 1 are positions 2 and 3,
    // field 2 is position 4 and field 7 is position 9.
    EXPECT_EQ(View().FieldBackground({K::Hex, 0}), DIFFERENT);
    EXPECT_EQ(View().FieldBackground({K::Hex, 1}), DIFFERENT);
    EXPECT_NE(View().FieldBackground({K::Hex, 2}), DIFFERENT);
    EXPECT_EQ(View().FieldBackground({K::Hex, 7}), CHANGED);
    EXPECT_EQ(Command().ToolTipText(View().FilePosAt(Centre({K::Hex, 1}))),
              QStringLiteral("Vergleichsdatei: EF"));
    // Position 5000 lies past the other file's 4000 bytes.
    EXPECT_EQ(Command().ToolTipText(5000), QStringLiteral("Vergleichsdatei: hinter ihrem Ende"));
    // The character pane's bytes by their place in the line.
    const QRect line = View().FieldRect({K::Asc, 0});
    const int advance = QFontMetrics(View().font()).horizontalAdvance(QLatin1Char('0'));
    // Four pixels plus one and a half character advances land in the second character, which is
    // position 3 with the page starting at 2.
    EXPECT_EQ(View().FilePosAt(QPoint(line.left() + 4 + advance + advance / 2, line.center().y())),
              3);

    // Typing the other file's byte into the focused first cell takes the difference away.
    QTest::keyClicks(&View(), QStringLiteral("EE"));
    // The focused first cell is position 2, and EE is the other file's value there, so the cell
    // now counts only as changed.
    EXPECT_EQ(View().FieldBackground({K::Hex, 0}), CHANGED);
    // The character pane colours it by the cell's flag, changed or not.
    EXPECT_FALSE(View().Panes().Hex()[0].IsDifferent());
    EXPECT_TRUE(View().Panes().Hex()[1].IsDifferent());

    ASSERT_TRUE(m_pFrame->RunCommand(ID_VERGLEICH_BEENDEN));
    EXPECT_FALSE(Command().IsActive());
    EXPECT_FALSE(Command().StatusLabel()->isVisibleTo(m_pFrame.get()));
    EXPECT_FALSE(StripShowsDifferences());
    EXPECT_NE(View().FieldBackground({K::Hex, 1}), DIFFERENT);
    // After the end no other byte is known, so the tool tip is empty.
    EXPECT_TRUE(Command().ToolTipText(3).isEmpty());
    EXPECT_FALSE(Enabled(ID_VERGLEICH_BEENDEN));
}

TEST_F(CompareCommandTest, OpeningAnotherFileEndsTheComparison) {
    Command().CompareWith(m_dir.Write("b.bin", Pattern(4000)), true);
    ASSERT_TRUE(WaitForTheComparison());
    ASSERT_TRUE(Command().IsActive());
    EXPECT_EQ(m_ui.m_messages, std::vector<std::string>{"Die Dateien sind gleich."});
    EXPECT_TRUE(Command().StatusLabel()->isVisibleTo(m_pFrame.get()));
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(m_dir.Write("c.bin", Pattern(10))));
    EXPECT_FALSE(Command().IsActive());
    EXPECT_FALSE(Command().StatusLabel()->isVisibleTo(m_pFrame.get()));
    EXPECT_FALSE(Enabled(ID_VERGLEICH_BEENDEN));
}

// Either file written in place, at its length, while it is compared: the user is told which,
// and nothing changes; "Abbrechen" changes nothing and tells nothing.
TEST_F(CompareCommandTest, AFileWrittenDuringTheComparisonOrAbbrechenChangesNothing) {
    const std::string pathB = m_dir.Write("b.bin", Pattern(4000));
    m_doc.SetMark(7, true);
    for (const std::string& written : {pathB, m_doc.GetPathName()}) {
        SCOPED_TRACE(written);
        m_ui.m_messages.clear();
        // Expected to make the in-place write below, which keeps the file length, show up as a new
        // change time.
        WaitForALaterChangeTime(written);
        Command().CompareWith(pathB, true);
        // The progress dialog exists at once because the comparison runs in the background, so the
        // write below lands while the task may still be reading.
        ASSERT_NE(Command().Progress(), nullptr);
        const int fd = ::open(written.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Offset 100 lies within both files, so the length stays 4000.
        ASSERT_EQ(::pwrite(fd, "x", 1, 100), 1);
        ::close(fd);
        ASSERT_TRUE(WaitForTheComparison());
        EXPECT_FALSE(Command().IsActive());
        EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{7});
        EXPECT_EQ(m_ui.m_messages,
                  std::vector<std::string>{"Die Datei " + written +
                                           " wurde während des Vergleichs verändert.\nEs wurde "
                                           "nichts geändert."});
    }

    m_ui.m_messages.clear();
    Command().CompareWith(m_dir.Write("c.bin", Pattern(10)), true);
    ASSERT_NE(Command().Progress(), nullptr);
    Command().Progress()->CancelButton()->click();
    ASSERT_TRUE(WaitForTheComparison());
    EXPECT_FALSE(Command().IsActive());
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{7});
    EXPECT_TRUE(m_ui.m_messages.empty());
}

} // namespace
