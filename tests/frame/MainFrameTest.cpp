#include "frame/CMainFrame.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(MainFrame, OpensAndClosesWithTheUntitledTitle) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Unbenannt - Pyxwell"));
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
}
