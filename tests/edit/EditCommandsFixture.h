/*
 * Fixture that builds a CMainFrame over a CPyxwellDoc, with a CFakeUi in place of the dialogs and
 * a profile file in a temp directory, plus helpers that drive the view with keys, clicks and
 * command ids. The constructor attaches the fake UI to the doc before building the frame. It then
 * shows and activates the window at a fixed size, so input reaches the view, and starts a new
 * document. Tests call Open to load bytes. Idle spins the event loop for about 5 ms.
 */
#pragma once

#include "doc/CPyxwellDoc.h"
#include "edit/CEditCommands.h"
#include "frame/CMainFrame.h"
#include "frame/CMyStatusBar.h"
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
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using K = CFieldRef::Kind;
using Changes = std::map<int64_t, int>;

inline void Idle() {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window over a file, shown active at a fixed size, with the dialogs as fakes.
class EditCommandsFixture : public ::testing::Test {
protected:
    EditCommandsFixture() {
        m_doc.SetUi(&m_ui);
        m_pFrame = std::make_unique<CMainFrame>(m_doc, m_ui, m_profile);
        m_pFrame->View()->SetBeep([] {});
        m_pFrame->setGeometry(QRect(20, 20, 800, 600));
        m_pFrame->show();
        m_pFrame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
        m_doc.OnNewDocument();
    }
    // The frame is destroyed and its deferred deletes are run while the doc, fake UI, profile and
    // temp dir it refers to still exist.
    ~EditCommandsFixture() override {
        m_pFrame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Open(const std::vector<unsigned char>& bytes) {
        ASSERT_TRUE(m_pFrame->OpenDocumentFile(m_dir.Write("data.bin", bytes)));
        // m_nPage is the number of bytes one page of the view shows; tests use it to predict where
        // paging keys land.
        m_nPage = View().GetPageBytes();
    }
    CPyxwellView& View() { return *m_pFrame->View(); }
    CEditCommands& Commands() { return m_pFrame->EditCommands(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(&View(), key, mods); }
    // A click before the field's first character or digit.
    void Click(CFieldRef ref, Qt::KeyboardModifiers mods = {}) {
        const QRect rect = View().FieldRect(ref);
        QTest::mouseClick(&View(), Qt::LeftButton, mods,
                          QPoint(rect.left() + 3, rect.center().y()));
    }
    bool Run(int id) {
        // Command states are refreshed before the command runs; the test asserts on what
        // RunCommand returns.
        m_pFrame->UpdateCommandUi();
        return m_pFrame->RunCommand(id);
    }
    static QString Clipboard() { return QApplication::clipboard()->text(); }
    QString SelectionText() { return m_pFrame->StatusBar()->SelectionLabel()->text(); }
    // Whether the overview strip shows the choice on a row.
    bool StripShowsSelection() {
        return !FlaggedRows(m_pFrame->Overview()->Strip()->HighlightRows(
                                COverviewStrip::EHighlight::Selection))
                    .empty();
    }

    TempDir m_dir;
    // m_dir is declared first, so it exists when this path is built, and the profile stays inside
    // the temp directory.
    CProfileStore m_profile{m_dir.File("pyxwell.ini")};
    CFakeUi m_ui;
    CPyxwellDoc m_doc;
    std::unique_ptr<CMainFrame> m_pFrame;
    int64_t m_nPage = 0;
};
