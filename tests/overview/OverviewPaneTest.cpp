#include "app/ProfileKeys.h"
#include "doc/CPyxwellDoc.h"
#include "frame/CMainFrame.h"
#include "frame/CMyDlgBar1.h"
#include "frame/CommandIds.h"
#include "overview/COverviewPane.h"
#include "overview/COverviewStrip.h"
#include "platform/CProfileStore.h"
#include "view/CPyxwellView.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lets the event loop go idle once, which is when the commands' rules are evaluated.
void Idle() {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window with a file of text open: the strip beside the view follows the document.
class OverviewPaneTest : public ::testing::Test {
public:
    OverviewPaneTest() { m_doc.SetUi(&m_ui); }
    ~OverviewPaneTest() override { m_pFrame.reset(); }

    void ShowFrame() {
        m_pFrame = std::make_unique<CMainFrame>(m_doc, m_ui, m_profile);
        m_pFrame->setGeometry(QRect(20, 20, 800, 600));
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame.get()));
        m_doc.OnNewDocument();
    }
    void Open(size_t length) {
        ASSERT_TRUE(m_pFrame->OpenDocumentFile(m_dir.Write("text.txt", std::string(length, 'x'))));
    }
    COverviewStrip& Strip() { return *m_pFrame->Overview()->Strip(); }

    TempDir m_dir;
    CProfileStore m_profile{m_dir.File("pyxwell.ini")};
    CFakeUi m_ui;
    CPyxwellDoc m_doc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

TEST_F(OverviewPaneTest, StripFollowsThePageAndTheMarks) {
    ShowFrame();
    Open(1000000);
    const COverviewRows& rows = Strip().Rows();
    ASSERT_GT(rows.Rows(), 100);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Strip().Scan().IsSampled(); }, 10000));
    Strip().CollectRows();
    EXPECT_EQ(Strip().RowSummaries().front().Class(), EByteClass::Text);
    const int64_t page = m_doc.m_nPageBytes;
    EXPECT_EQ(Strip().PageRows(), std::make_pair(0, rows.LastRowOf(page - 1)));
    ASSERT_TRUE(m_pFrame->RunCommand(ID_DATEIENDE));
    EXPECT_EQ(Strip().PageRows().second, rows.Rows() - 1);
    // Marks set by the document and by Space in a hex cell.
    m_doc.SetFoundMarks({10, 500000}, true);
    EXPECT_EQ(FlaggedRows(Strip().MarkRows()), (std::vector<int>{0, rows.LastRowOf(500000)}));
    m_doc.RemoveAllMarks();
    EXPECT_EQ(FlaggedRows(Strip().MarkRows()), std::vector<int>{});
    // Space marks the first byte of the page, where the focus is after a page load.
    QTest::keyClick(m_pFrame->View(), Qt::Key_Space);
    ASSERT_EQ(m_doc.GetMarks(), std::vector<int64_t>{m_doc.m_nPageStart});
    EXPECT_EQ(FlaggedRows(Strip().MarkRows()),
              std::vector<int>{rows.LastRowOf(m_doc.m_nPageStart)});
    // Highlights handed to the pane reach the strip.
    m_pFrame->Overview()->SetHighlights(COverviewStrip::EHighlight::Difference, {{999999, 1}});
    EXPECT_EQ(FlaggedRows(Strip().HighlightRows(COverviewStrip::EHighlight::Difference)),
              std::vector<int>{rows.Rows() - 1});
}

TEST_F(OverviewPaneTest, ClickAndWheelMoveTheDocument) {
    ShowFrame();
    Open(1000000);
    const COverviewRows& rows = Strip().Rows();
    const int y = rows.Rows() / 2;
    QTest::mouseClick(&Strip(), Qt::LeftButton, {}, QPoint(5, y));
    // The page starts at the row's first byte, and the position bar shows it.
    EXPECT_EQ(m_doc.m_nPageStart, rows.RowStart(y));
    EXPECT_EQ(m_pFrame->PositionBar()->PositionField()->text(), QString::number(rows.RowStart(y)));
    EXPECT_EQ(Strip().PageRows().first, y);
    const int64_t start = m_doc.m_nPageStart;
    QWheelEvent down(QPointF(5, 5), Strip().mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Strip(), &down);
    EXPECT_EQ(m_doc.m_nPageStart, start + m_doc.GetStep());
    // At the start the wheel up finds the command disabled: nothing moves.
    ASSERT_TRUE(m_pFrame->RunCommand(ID_DATEIANFANG));
    QWheelEvent up(QPointF(5, 5), Strip().mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Strip(), &up);
    EXPECT_EQ(m_doc.m_nPageStart, 0);
}

TEST_F(OverviewPaneTest, UebersichtTogglesTheStripAndIsKept) {
    ShowFrame();
    Open(1000);
    Idle();
    // Shown by default.
    EXPECT_TRUE(Strip().isVisible());
    EXPECT_TRUE(m_pFrame->Action(ID_UEBERSICHT)->isChecked());
    const int width = m_pFrame->View()->width();
    ASSERT_TRUE(m_pFrame->RunCommand(ID_UEBERSICHT));
    EXPECT_FALSE(Strip().isVisible());
    EXPECT_TRUE(Strip().Scan().IsDone());
    Idle();
    EXPECT_FALSE(m_pFrame->Action(ID_UEBERSICHT)->isChecked());
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_UEBERSICHT, 1), 0);
    // The view takes the room.
    EXPECT_GT(m_pFrame->View()->width(), width);
    // The next window starts without it.
    m_pFrame.reset();
    ShowFrame();
    EXPECT_FALSE(Strip().isVisible());
    ASSERT_TRUE(m_pFrame->RunCommand(ID_UEBERSICHT));
    EXPECT_TRUE(Strip().isVisible());
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_UEBERSICHT, 0), 1);
}

} // namespace
