#pragma once

#include "overview/CByteSummary.h"
#include "overview/COverviewRows.h"
#include "overview/COverviewScan.h"
#include "task/CTaskWatcher.h"
#include "view/CWheelSteps.h"

#include <QBasicTimer>
#include <QColor>
#include <QFileSystemWatcher>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The overview strip: a narrow column that stands for the whole file, top to bottom, one range
// of bytes per pixel row, coloured by what those bytes are. On it the shown page as a frame,
// every mark as a tick and highlighted ranges (the selection, the differences of a compare) as
// bars at its left edge. A click or a drag goes to the first byte of the row under the mouse,
// the wheel pages. The rows come from samples at once and are refined in the background; a new
// height or a change of the file starts them over. The classes are kept in an image of one
// pixel per row, painted stretched to the strip's width. A file written by another program,
// while the rows are found or after, is sampled again.
class COverviewStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int STRIP_WIDTH = 28;
    // A file that keeps changing is sampled again at most this often.
    static constexpr int CHANGE_MS = 1000;
    // A new height is sampled once it has held this long: dragging the window's edge does not
    // start the rows over at every pixel.
    static constexpr int RESIZE_MS = 150;

    // The kinds of highlighted ranges; each has a bar of its own.
    enum class EHighlight { Selection, Difference };
    static constexpr int HIGHLIGHT_KINDS = 2;

    explicit COverviewStrip(QWidget* parent = nullptr);
    ~COverviewStrip() override;
    COverviewStrip(const COverviewStrip&) = delete;
    COverviewStrip& operator=(const COverviewStrip&) = delete;

    // The file to show: `length` bytes, read through `path` with a descriptor of the strip's
    // own. An empty path: no file, an empty strip.
    void SetFile(const std::string& path, int64_t length);
    // The shown page: `bytes` bytes from `start`.
    void SetPage(int64_t start, int64_t bytes);
    // Where the marks come from, every one, ascending. The strip reads them when they change
    // and when it cuts its rows anew, and keeps only which rows hold one: a search can leave
    // hundreds of millions of marks, which a copy would hold twice and copy at every Space.
    using MarksFn = std::function<const std::vector<int64_t>&()>;
    void SetMarksSource(MarksFn fnMarks);
    // The marks of the source have changed.
    void MarksChanged();
    // The ranges of one kind, in any order; an empty list removes its bar.
    void SetHighlights(EHighlight kind, std::vector<SByteRange> ranges);
    // Whether positions in the tooltip are hexadecimal; asked at every tooltip.
    void SetHexPositions(std::function<bool()> isHex) { m_fnIsHex = std::move(isHex); }

    // A click or a drag asks to go to a position; the wheel asks for the next (true) or the
    // previous page, once per notch.
    void SetGoToHandler(std::function<void(int64_t)> goTo) { m_fnGoTo = std::move(goTo); }
    void SetPageHandler(std::function<void(bool)> page) { m_fnPage = std::move(page); }

    // What the strip shows, for the window and its tests.
    [[nodiscard]] const COverviewRows& Rows() const { return m_rows; }
    [[nodiscard]] const std::vector<CByteSummary>& RowSummaries() const { return m_arRows; }
    // The rows of the page's frame, first and last; {-1, -1} without one.
    [[nodiscard]] std::pair<int, int> PageRows() const;
    [[nodiscard]] const std::vector<unsigned char>& MarkRows() const { return m_arMarkRows; }
    [[nodiscard]] const std::vector<unsigned char>& HighlightRows(EHighlight kind) const {
        return m_highlights[static_cast<size_t>(kind)].arRows;
    }
    // The tooltip of row y: its positions, its class and its entropy, and what the colours mean.
    [[nodiscard]] QString RowToolTip(int y) const;
    // Fetches the rows the scan found since the last time; done whenever rows arrive.
    void CollectRows();
    // The scan of the rows: whether it has sampled or refined them all.
    [[nodiscard]] const COverviewScan& Scan() const { return m_scan; }

    [[nodiscard]] static QColor ClassColor(EByteClass cls);

    [[nodiscard]] QSize sizeHint() const override;
    // Hiding the strip stops its reading; showing it samples the file again.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    struct SHighlight {
        std::vector<SByteRange> arRanges;
        std::vector<unsigned char> arRows;
    };

    // The rows for the present height, sampled anew; the old picture stays, stretched, until
    // the new rows come in.
    void Restart();
    void StopScan();
    void OnScanEnded();
    void OnFileChanged();
    [[nodiscard]] bool IsOn() const;
    void RepaintRows();
    void UpdateOverlayRows();
    void UpdateMarkRows();
    [[nodiscard]] int RowAt(int y) const;
    void GoToRow(int y);

    std::string m_strPath;
    int64_t m_nLength = 0;
    int64_t m_nPageStart = 0;
    int64_t m_nPageBytes = 0;
    MarksFn m_fnMarks;
    COverviewRows m_rows;
    // Before the scan: its workers tell the watcher of rows until the scan has stopped them.
    CTaskWatcher m_watcher;
    COverviewScan m_scan;
    // The rows of the scan are still to be fetched.
    bool m_bCollecting = false;
    // The strip follows the file: a scan was started for its present rows and not stopped.
    bool m_bFollowing = false;
    QFileSystemWatcher m_fileWatch;
    std::vector<CByteSummary> m_arRows;
    QImage m_image;
    // The image still shows the rows before a restart, stretched: rows not known yet keep it.
    bool m_bPlaceholder = false;
    std::vector<unsigned char> m_arMarkRows;
    std::array<SHighlight, HIGHLIGHT_KINDS> m_highlights;
    QBasicTimer m_changeTimer;
    QBasicTimer m_resizeTimer;
    // The row the last click or drag went to; a drag asks again only for another row.
    int m_nDragRow = -1;
    // Wheel turns, a page a notch.
    CWheelSteps m_wheel;
    std::function<bool()> m_fnIsHex;
    std::function<void(int64_t)> m_fnGoTo;
    std::function<void(bool)> m_fnPage;
};
