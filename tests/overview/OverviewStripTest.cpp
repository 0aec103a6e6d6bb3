#include "overview/COverviewStrip.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBytes.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t MiB = int64_t{1} << 20;

// A strip of `height` rows on its own, shown, with what it asks for recorded.
class OverviewStripTest : public ::testing::Test {
public:
    void Show(const std::string& path, int64_t length, int height) {
        m_strip.resize(COverviewStrip::STRIP_WIDTH, height);
        m_strip.SetGoToHandler([this](int64_t pos) { m_goTo.push_back(pos); });
        m_strip.SetPageHandler([this](bool bNext) { m_pages.push_back(bNext); });
        m_strip.SetHexPositions([this] { return m_bHex; });
        m_strip.show();
        m_strip.SetFile(path, length);
    }
    bool WaitRefined() {
        return QTest::qWaitFor([this] { return m_strip.Scan().IsDone(); }, 10000) &&
               QTest::qWaitFor(
                   [this] {
                       m_strip.CollectRows();
                       for (const CByteSummary& row : m_strip.RowSummaries())
                           if (!row.IsExact())
                               return false;
                       return true;
                   },
                   10000);
    }
    EByteClass ClassOf(int y) const {
        return m_strip.RowSummaries()[static_cast<size_t>(y)].Class();
    }
    void Wheel(int delta) {
        QWheelEvent event(QPointF(5, 5), m_strip.mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m_strip, &event);
    }

    TempDir m_dir;
    COverviewStrip m_strip;
    std::vector<int64_t> m_marks;
    std::vector<int64_t> m_goTo;
    std::vector<bool> m_pages;
    bool m_bHex = false;
};

TEST_F(OverviewStripTest, SparseFileRowsAndTheirTooltips) {
    // 100 MiB with 1 MiB of random data 40 % into it, one MiB per row.
    Show(m_dir.Sparse("sparse.bin", 100 * MiB, 40 * MiB, RandomBytes(MiB, 5)), 100 * MiB, 100);
    ASSERT_TRUE(WaitRefined());
    ASSERT_EQ(m_strip.Rows().Rows(), 100);
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(ClassOf(y), y == 40 ? EByteClass::HighEntropy : EByteClass::Zero) << y;
    const QString tip = m_strip.RowToolTip(40);
    EXPECT_TRUE(
        tip.startsWith(QStringLiteral("Position 41943040 bis 42991615\nHohe Entropie "
                                      "(komprimiert oder verschlüsselt)\n8,00 Bit pro Byte\n")))
        << tip.toStdString();
    // The colours are named in every tooltip.
    EXPECT_TRUE(tip.contains(QStringLiteral("rot hohe Entropie"))) << tip.toStdString();
    m_bHex = true;
    EXPECT_TRUE(m_strip.RowToolTip(0).startsWith(
        QStringLiteral("Position 0 bis FFFFF\nNullen und Lücken\n0,00 Bit pro Byte\n")));
}

TEST_F(OverviewStripTest, FrameMarksAndHighlightsFollowTheHeight) {
    const std::string path = m_dir.Write("text.txt", std::string(1000, 'x'));
    Show(path, 1000, 100); // ten bytes a row
    m_strip.SetPage(250, 100);
    m_marks = {-1, 5, 995, 2000};
    m_strip.SetMarksSource([this]() -> const std::vector<int64_t>& { return m_marks; });
    m_strip.SetHighlights(COverviewStrip::EHighlight::Selection, {{100, 50}});
    m_strip.SetHighlights(COverviewStrip::EHighlight::Difference, {{0, 1}, {999, 1}});
    EXPECT_EQ(m_strip.PageRows(), std::make_pair(25, 34));
    EXPECT_EQ(FlaggedRows(m_strip.MarkRows()), (std::vector<int>{0, 99}));
    EXPECT_EQ(FlaggedRows(m_strip.HighlightRows(COverviewStrip::EHighlight::Selection)),
              (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(FlaggedRows(m_strip.HighlightRows(COverviewStrip::EHighlight::Difference)),
              (std::vector<int>{0, 99}));
    // Twenty bytes a row once the new height has settled.
    m_strip.resize(COverviewStrip::STRIP_WIDTH, 50);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_strip.Rows().Rows() == 50; }, 5000));
    EXPECT_EQ(m_strip.PageRows(), std::make_pair(12, 17));
    EXPECT_EQ(FlaggedRows(m_strip.MarkRows()), (std::vector<int>{0, 49}));
    EXPECT_EQ(FlaggedRows(m_strip.HighlightRows(COverviewStrip::EHighlight::Selection)),
              (std::vector<int>{5, 6, 7}));
    ASSERT_TRUE(WaitRefined());
    EXPECT_EQ(ClassOf(0), EByteClass::Text);
    // A page beyond the end has no frame; no highlights, no bar.
    m_strip.SetPage(1000, 0);
    EXPECT_EQ(m_strip.PageRows(), std::make_pair(-1, -1));
    m_strip.SetHighlights(COverviewStrip::EHighlight::Selection, {});
    EXPECT_EQ(FlaggedRows(m_strip.HighlightRows(COverviewStrip::EHighlight::Selection)),
              std::vector<int>{});
}

TEST_F(OverviewStripTest, ClickDragAndWheel) {
    Show(m_dir.Write("text.txt", std::string(1000, 'x')), 1000, 100);
    QTest::mousePress(&m_strip, Qt::LeftButton, {}, QPoint(10, 37));
    // A drag asks again only on another row, and past the ends for the first or last row.
    QTest::mouseMove(&m_strip, QPoint(12, 37));
    QTest::mouseMove(&m_strip, QPoint(12, 60));
    QTest::mouseMove(&m_strip, QPoint(12, 500));
    QTest::mouseRelease(&m_strip, Qt::LeftButton, {}, QPoint(12, 500));
    EXPECT_EQ(m_goTo, (std::vector<int64_t>{370, 600, 990}));
    // One page per notch; away from the user is towards the start. Parts of a notch add up.
    Wheel(120);
    Wheel(-240);
    Wheel(-60);
    Wheel(-60);
    EXPECT_EQ(m_pages, (std::vector<bool>{false, true, true, true}));
}

TEST_F(OverviewStripTest, FileSmallerThanTheStrip) {
    // Three bytes on thirty rows: ten rows each.
    Show(m_dir.Write("three.bin", std::string("A\0\xFF", 3)), 3, 30);
    ASSERT_TRUE(WaitRefined());
    EXPECT_EQ(ClassOf(0), EByteClass::Text);
    EXPECT_EQ(ClassOf(15), EByteClass::Zero);
    EXPECT_EQ(ClassOf(29), EByteClass::Binary);
    m_strip.SetPage(1, 1);
    EXPECT_EQ(m_strip.PageRows(), std::make_pair(10, 19));
    QTest::mouseClick(&m_strip, Qt::LeftButton, {}, QPoint(5, 25));
    EXPECT_EQ(m_goTo, (std::vector<int64_t>{2}));
}

TEST_F(OverviewStripTest, FileChangedUnderTheProgramIsSampledAgain) {
    const std::string path = m_dir.Write("changes.bin", std::string(64 * 1024, 'x'));
    Show(path, 64 * 1024, 16);
    ASSERT_TRUE(WaitRefined());
    EXPECT_EQ(ClassOf(0), EByteClass::Text);
    {
        // Another program writes random bytes over it, keeping its length.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        const std::vector<unsigned char> bytes = RandomBytes(64 * 1024, 5);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            m_strip.CollectRows();
            return ClassOf(0) == EByteClass::HighEntropy && ClassOf(15) == EByteClass::HighEntropy;
        },
        10000));
}

// Written while its rows are refined, keeping its length, the file is sampled again: the strip
// shows it as it is now (from samples; refining runs at idle priority and may wait).
TEST_F(OverviewStripTest, FileWrittenWhileScannedStartsOver) {
    const std::string path = m_dir.Write("text.txt", TextBytes(16 * MiB));
    Show(path, 16 * MiB, 2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_strip.Scan().IsSampled(); }, 10000));
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        const std::vector<unsigned char> bytes = RandomBytes(16 * MiB, 7);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            m_strip.CollectRows();
            return ClassOf(0) == EByteClass::HighEntropy && ClassOf(1) == EByteClass::HighEntropy;
        },
        30000));
}

TEST_F(OverviewStripTest, HiddenStripReadsNothing) {
    const std::string path = m_dir.Write("text.txt", std::string(1000, 'x'));
    m_strip.hide();
    m_strip.resize(COverviewStrip::STRIP_WIDTH, 100);
    m_strip.SetFile(path, 1000);
    EXPECT_TRUE(m_strip.Scan().IsDone());
    EXPECT_FALSE(m_strip.Scan().FileChanged());
    // Shown, it samples the file.
    m_strip.show();
    ASSERT_TRUE(WaitRefined());
    EXPECT_EQ(ClassOf(99), EByteClass::Text);
}

} // namespace
