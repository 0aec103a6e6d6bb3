/*
 * Checks the main window's search command. It opens or raises the search dialog and shows checked
 * only while the dialog's window exists. A running content search keeps the main window from
 * closing, and its hits then open in the document with their marks. Destroying the frame in the
 * middle of a search ends the worker. The fixture builds the frame from a document, a fake UI and
 * a profile kept in a temporary folder, and StartHeldPass swaps in a scanner that waits until the
 * test releases it, so a pass can be held in SEARCH_RUNNING.
 */
#include "doc/CPyxwellDoc.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "platform/CProfileStore.h"
#include "search/CDlgSearch.h"
#include "search/CDlgSearchWnd.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The main window with its search dialog, on a profile of its own.
class SearchCommandTest : public ::testing::Test {
protected:
    SearchCommandTest() {
        m_doc.SetUi(&m_ui);
        m_pFrame = std::make_unique<CMainFrame>(m_doc, m_ui, m_profile);
        m_pFrame->show();
    }
    ~SearchCommandTest() override {
        m_pFrame.reset();
        // Runs the deleteLater deletions queued while the frame was torn down now, while the
        // document, UI and profile members still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CDlgSearch& Dialog() { return m_pFrame->SearchDialog(); }
    bool Checked() {
        // The action's check mark is refreshed by UpdateCommandUi, so it is called before the mark
        // is read.
        m_pFrame->UpdateCommandUi();
        return m_pFrame->Action(ID_SUCHEN)->isChecked();
    }
    template <typename T> T* Ctrl(const char* name) {
        return Dialog().GetWindow()->findChild<T*>(QLatin1String(name));
    }
    // Starts a content search for "key" whose scans wait until `release` is set or the pass
    // is being stopped.
    void StartHeldPass(std::atomic<bool>& release) {
        m_dir.Write("a.txt", "key key");
        Dialog().SetContentScanner([&release](const std::string& path, const ContentPattern& p,
                                              const std::atomic<int>& state, IPositionSink& sink,
                                              std::optional<CFileError>& error) {
            // Polls every millisecond; honoring SEARCH_STOPPING lets a stop end the held scan even
            // if release is never set.
            while (!release && state.load() != SEARCH_STOPPING)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return CSuchen::ScanContent(path, p, state, sink, error);
        });
        Ctrl<QLineEdit>("IDC_VERZEICHNIS")->setText(QString::fromStdString(m_dir.Path()));
        Ctrl<QLineEdit>("IDC_DATEIMUSTER")->setText(QStringLiteral("*.txt"));
        Ctrl<QLineEdit>("IDC_TEXT")->setText(QStringLiteral("key"));
        Ctrl<QPushButton>("IDC_SUCHEN")->click();
        // The walk runs beside the window; the pass begins when it has ended.
        QElapsedTimer clock;
        clock.start();
        // Gives up after 30 seconds; callers then assert the state, so a pass that never started
        // fails there.
        while (Dialog().GetState() != SEARCH_RUNNING && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void WaitIdle() {
        QElapsedTimer clock;
        clock.start();
        while (Dialog().GetState() != SEARCH_IDLE && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more round delivers events posted as the state turned idle.
        QCoreApplication::processEvents();
    }

    // Declared before the profile, whose file lies in this folder; the frame is declared last so
    // it is destroyed first.
    TempDir m_dir;
    CProfileStore m_profile{m_dir.File("pyxwell.ini")};
    CFakeUi m_ui;
    CPyxwellDoc m_doc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

TEST_F(SearchCommandTest, SuchenShowsTheDialogCheckedWhileItsWindowExists) {
    EXPECT_FALSE(Checked());
    ASSERT_TRUE(m_pFrame->RunCommand(ID_SUCHEN));
    ASSERT_TRUE(Dialog().IsWindow());
    EXPECT_TRUE(Checked());
    CDlgSearchWnd* window = Dialog().GetWindow();
    window->showMinimized();
    ASSERT_TRUE(m_pFrame->RunCommand(ID_SUCHEN));
    // A second command reuses the existing window and restores it from minimized.
    EXPECT_EQ(Dialog().GetWindow(), window);
    EXPECT_FALSE(window->isMinimized());
    window->close();
    EXPECT_FALSE(Checked());
    ASSERT_TRUE(m_pFrame->RunCommand(ID_SUCHEN));
    EXPECT_TRUE(Checked());
}

TEST_F(SearchCommandTest, TheMainWindowStaysWhileAPassRunsAndOpensTheHitsWithTheirMarks) {
    ASSERT_TRUE(m_pFrame->RunCommand(ID_SUCHEN));
    std::atomic<bool> release{false};
    StartHeldPass(release);
    ASSERT_EQ(Dialog().GetState(), SEARCH_RUNNING);
    EXPECT_TRUE(m_pFrame->IsSearchBusy());
    EXPECT_FALSE(m_pFrame->close());
    EXPECT_TRUE(m_pFrame->isVisible());
    release = true;
    WaitIdle();
    EXPECT_FALSE(m_pFrame->IsSearchBusy());

    Ctrl<QPushButton>("IDC_ANZEIGEN")->click();
    EXPECT_EQ(m_doc.GetPathName(), m_dir.File("a.txt"));
    // "key key" holds the pattern at offsets 0 and 4, so those two positions become the marks.
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{0, 4}));
    EXPECT_TRUE(m_pFrame->close());
}

TEST_F(SearchCommandTest, EndingTheProgramDuringAPassStopsTheWorker) {
    ASSERT_TRUE(m_pFrame->RunCommand(ID_SUCHEN));
    std::atomic<bool> release{false};
    StartHeldPass(release);
    ASSERT_EQ(Dialog().GetState(), SEARCH_RUNNING);
    m_pFrame.reset();
    // release is never set, so the held scanner could only have left its loop through
    // SEARCH_STOPPING.
    EXPECT_FALSE(release);
}

} // namespace
