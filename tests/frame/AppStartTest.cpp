#include "app/CPyxwellApp.h"
#include "frame/CAppStart.h"
#include "frame/CMyStatusBar.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The start as the program makes it, with an application object whose command line the test
// fills in and whose profile is in a temporary directory.
class AppStartTest : public ::testing::Test {
protected:
    AppStartTest() { m_app.SetProfileName(m_dir.File("pyxwell.ini")); }

    TempDir m_dir;
    CPyxwellApp m_app;
};

TEST_F(AppStartTest, OpensTheCommandLineFileWithItsMarksOnceOnly) {
    const std::string data = m_dir.Write("daten.bin", Pattern(5000));
    std::vector<unsigned char> marks;
    for (int64_t pos : {7, 4000})
        for (int i = 0; i < 8; ++i)
            marks.push_back(static_cast<unsigned char>(pos >> (8 * i)));
    m_app.m_strCmdFile = data;
    m_app.m_strCmdMarkFile = m_dir.Write("daten.mrk", marks);

    CAppStart start(m_app);
    start.InitInstance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start.Frame()));
    EXPECT_EQ(start.Frame().windowTitle(), QStringLiteral("daten.bin - Pyxwell"));
    EXPECT_TRUE(start.Doc().IsOpen());
    EXPECT_EQ(start.Doc().GetMarks(), (std::vector<int64_t>{7, 4000}));
    // The bars show the file: the document reached them at its first open.
    EXPECT_EQ(start.Frame().StatusBar()->PaneText(CMyStatusBar::PANE_LEN), QStringLiteral("5000"));
    EXPECT_EQ(start.Frame().StatusBar()->PaneText(CMyStatusBar::PANE_MARKS), QStringLiteral("2"));
    EXPECT_TRUE(m_app.m_strCmdFile.empty());
    EXPECT_TRUE(m_app.m_strCmdMarkFile.empty());
    EXPECT_EQ(start.Frame().RecentFiles()[0], data);

    // Later opens read no marks file by themselves.
    EXPECT_TRUE(start.Frame().OpenDocumentFile(m_dir.Write("andere.bin", Pattern(10))));
    EXPECT_TRUE(start.Doc().GetMarks().empty());
    // German texts for Qt's own buttons and dialogs.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}

TEST_F(AppStartTest, WithoutAFileTheDocumentIsUntitled) {
    CAppStart start(m_app);
    start.InitInstance();
    EXPECT_TRUE(start.Frame().isVisible());
    EXPECT_EQ(start.Frame().windowTitle(), QStringLiteral("Unbenannt - Pyxwell"));
    EXPECT_FALSE(start.Doc().IsOpen());
}

TEST_F(AppStartTest, AWindowClosedMaximizedStartsMaximized) {
    m_app.WriteProfileInt(PROFILE_WINDOW, PROFILE_X, 30);
    m_app.WriteProfileInt(PROFILE_WINDOW, PROFILE_Y, 40);
    m_app.WriteProfileInt(PROFILE_WINDOW, PROFILE_CX, 500);
    m_app.WriteProfileInt(PROFILE_WINDOW, PROFILE_CY, 350);
    m_app.WriteProfileInt(PROFILE_WINDOW, PROFILE_MAXIMIZE, 1);
    CAppStart start(m_app);
    start.InitInstance();
    EXPECT_TRUE(start.Frame().isMaximized());
    EXPECT_EQ(start.Frame().normalGeometry(), QRect(30, 40, 500, 350));
}

} // namespace
