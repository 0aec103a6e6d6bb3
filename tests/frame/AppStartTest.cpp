#include "app/CPyxwellApp.h"
#include "compare/CCompareCommand.h"
#include "frame/CAppStart.h"
#include "frame/CMyStatusBar.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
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
    EXPECT_EQ(start.Frame().StatusBar()->PaneText(CMyStatusBar::PANE_LEN), QStringLiteral("5.000"));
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

// Start-up is measured from the process start to the first painted page: with the variable set,
// the program quits once the view has painted, whatever else the window holds beside it.
TEST_F(AppStartTest, QuitsAfterTheFirstPaintWhenAsked) {
    m_app.m_strCmdFile = m_dir.Write("daten.bin", Pattern(5000));
    qputenv(CAppStart::QUIT_AFTER_PAINT, "1");
    CAppStart start(m_app);
    start.InitInstance();
    qunsetenv(CAppStart::QUIT_AFTER_PAINT);
    bool bTimedOut = false;
    QTimer::singleShot(5000, qApp, [&bTimedOut] {
        bTimedOut = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(bTimedOut);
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

// Once the window shows the file, with the marks of its marks file, which the differences join.
TEST_F(AppStartTest, ComparesWithTheFileOfTheCommandLine) {
    std::vector<unsigned char> other = Pattern(5000);
    other[10] ^= 1;
    other[4000] ^= 1;
    std::vector<unsigned char> marks(8, 0);
    marks[0] = 7;
    m_app.m_strCmdFile = m_dir.Write("neu.bin", Pattern(5000));
    m_app.m_strCmdMarkFile = m_dir.Write("neu.mrk", marks);
    m_app.m_strCmdCompareFile = m_dir.Write("alt.bin", other);

    CAppStart start(m_app);
    start.InitInstance();
    EXPECT_TRUE(m_app.m_strCmdCompareFile.empty());
    // The message at the end, read and closed.
    QString told;
    QTimer closer;
    closer.callOnTimeout([&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    closer.start(10);
    QElapsedTimer clock;
    clock.start();
    while (told.isEmpty() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(told.startsWith(QStringLiteral("2 Byte in 2 Abschnitten sind verschieden.")))
        << told.toStdString();
    EXPECT_TRUE(start.Frame().Compare().IsActive());
    EXPECT_EQ(start.Doc().GetMarks(), (std::vector<int64_t>{7, 10, 4000}));
}

} // namespace
