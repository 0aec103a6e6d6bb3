/*
 * Draws a narrow column that maps the whole file onto pixel rows, colours each row by the class of
 * its bytes, and lays the shown page, the marks and the highlighted ranges over it. SetFile and
 * each settled resize go through Restart, which cuts the rows for the present height and starts a
 * COverviewScan whose workers poke m_watcher. The watcher's signals call CollectRows, which pulls
 * the summaries into m_arRows and repaints the one-pixel-wide image. Mark and highlight rows are
 * computed again each time the rows are cut anew. A change of the file, told by the scan or by
 * QFileSystemWatcher, restarts everything after CHANGE_MS, and clicks, drags and the wheel go out
 * through the handlers.
 */
#include "overview/COverviewStrip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// The widths of a highlight bar at the left edge and of the lane of the marks' ticks at the
// right edge.
constexpr int BAR_WIDTH = 3;
constexpr int TICK_WIDTH = 7;
// The frame of the page is never thinner than this, so that it shows on a huge file.
constexpr int FRAME_MIN_HEIGHT = 4;

const QColor TICK_COLOR(0, 110, 0);
const QColor FRAME_COLOR(0, 0, 0);
// Indexed by the value of EHighlight, so the order follows the enum: the selection's colour first,
// then the differences'.
const QColor HIGHLIGHT_COLORS[COverviewStrip::HIGHLIGHT_KINDS] = {QColor(40, 40, 200),
                                                                  QColor(210, 0, 210)};

const char* const TEXT_RANGE = "Position %1 bis %2";
const char* const TEXT_ENTROPY = "%1 Bit pro Byte";
const char* const TEXT_ESTIMATED = "%1 Bit pro Byte, aus Stichproben geschätzt";
const char* const TEXT_LEGEND =
    "Farben: weiß Nullen und Lücken, blau Text, rot hohe Entropie, orange sonstige "
    "Binärdaten, grau noch nicht untersucht.\nRahmen: die angezeigte Seite; grüne Striche: "
    "Markierungen; am linken Rand blau die Auswahl, violett die Unterschiede.";

QString ClassName(EByteClass cls) {
    switch (cls) {
    case EByteClass::Zero:
        return QStringLiteral("Nullen und Lücken");
    case EByteClass::Text:
        return QStringLiteral("Text");
    case EByteClass::HighEntropy:
        return QStringLiteral("Hohe Entropie (komprimiert oder verschlüsselt)");
    case EByteClass::Binary:
        return QStringLiteral("Sonstige Binärdaten");
    case EByteClass::Unknown:
        break;
    }
    return QStringLiteral("Noch nicht untersucht");
}

// Calls fn(first, last) for every run of flagged rows: one rectangle per run, however many
// marks or ranges lie in it.
template <class F> void ForEachRun(const std::vector<unsigned char>& rows, F&& fn) {
    const int n = static_cast<int>(rows.size());
    for (int y = 0; y < n; ++y) {
        if (rows[static_cast<size_t>(y)] == 0)
            continue;
        int last = y;
        while (last + 1 < n && rows[static_cast<size_t>(last + 1)] != 0)
            ++last;
        fn(y, last);
        y = last;
    }
}

} // namespace

COverviewStrip::COverviewStrip(QWidget* parent) : QWidget(parent) {
    // Progress and the end both collect rows; the end also decides whether the file changed under
    // the scan.
    connect(&m_watcher, &CTaskWatcher::progressed, this, &COverviewStrip::CollectRows);
    connect(&m_watcher, &CTaskWatcher::finished, this, &COverviewStrip::OnScanEnded);
    connect(&m_fileWatch, &QFileSystemWatcher::fileChanged, this, &COverviewStrip::OnFileChanged);
    setFixedWidth(STRIP_WIDTH);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The keyboard stays with the view.
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

COverviewStrip::~COverviewStrip() = default;

QSize COverviewStrip::sizeHint() const {
    return {STRIP_WIDTH, 100};
}

QColor COverviewStrip::ClassColor(EByteClass cls) {
    switch (cls) {
    case EByteClass::Zero:
        return {255, 255, 255};
    case EByteClass::Text:
        return {80, 130, 230};
    case EByteClass::HighEntropy:
        return {220, 50, 40};
    case EByteClass::Binary:
        return {245, 165, 40};
    case EByteClass::Unknown:
        break;
    }
    return {160, 160, 160};
}

void COverviewStrip::SetFile(const std::string& path, int64_t length) {
    m_strPath = path;
    // An empty path forces the length to 0, so Restart cuts no rows and clears the image.
    m_nLength = path.empty() ? 0 : length;
    // Nothing of another file's picture stays.
    m_image = QImage();
    Restart();
}

void COverviewStrip::SetPage(int64_t start, int64_t bytes) {
    if (start == m_nPageStart && bytes == m_nPageBytes)
        return;
    // The frame's rows are taken before the change: a scroll within the same rows costs no
    // repaint.
    const std::pair<int, int> before = PageRows();
    m_nPageStart = start;
    m_nPageBytes = bytes;
    if (PageRows() != before)
        update();
}

void COverviewStrip::SetMarksSource(MarksFn fnMarks) {
    m_fnMarks = std::move(fnMarks);
    MarksChanged();
}

void COverviewStrip::MarksChanged() {
    UpdateMarkRows();
    update();
}

void COverviewStrip::UpdateMarkRows() {
    // Without a source the vector still holds one zero per row.
    if (m_fnMarks)
        m_arMarkRows = m_rows.RowsHolding(m_fnMarks());
    else
        m_arMarkRows.assign(static_cast<size_t>(m_rows.Rows()), 0);
}

void COverviewStrip::SetHighlights(EHighlight kind, std::vector<SByteRange> ranges) {
    SHighlight& highlight = m_highlights[static_cast<size_t>(kind)];
    highlight.arRanges = std::move(ranges);
    // The ranges are kept so that UpdateOverlayRows can map them again at another height.
    highlight.arRows = m_rows.RowsCovering(highlight.arRanges);
    update();
}

std::pair<int, int> COverviewStrip::PageRows() const {
    // Example: length 1000, start 990, bytes 100 clamps to 10, so last is 999; bytes 0 clamps to
    // 1, so an empty page still gets one row. A start outside the file has no frame.
    if (m_rows.IsEmpty() || m_nPageStart < 0 || m_nPageStart >= m_nLength)
        return {-1, -1};
    const int64_t last =
        m_nPageStart + std::clamp<int64_t>(m_nPageBytes, 1, m_nLength - m_nPageStart) - 1;
    return {m_rows.FirstRowOf(m_nPageStart), m_rows.LastRowOf(last)};
}

void COverviewStrip::Restart() {
    // A pending resize would only restart again. The scan is stopped before the rows are replaced,
    // so nothing of the old height is collected into the new vector.
    m_resizeTimer.stop();
    StopScan();
    const int height = std::max(this->height(), 0);
    m_rows = COverviewRows(m_nLength, height);
    m_arRows.assign(static_cast<size_t>(m_rows.Rows()), CByteSummary());
    UpdateOverlayRows();
    if (m_rows.IsEmpty()) {
        m_image = QImage();
        update();
        return;
    }
    // The old picture stretched to the new height stands in until the samples come.
    m_bPlaceholder = !m_image.isNull();
    if (m_bPlaceholder) {
        // The previous image, cut for another height, is stretched to the new row count.
        m_image = m_image.scaled(1, m_rows.Rows());
    } else {
        m_image = QImage(1, m_rows.Rows(), QImage::Format_RGB32);
        // All summaries are fresh and Unknown here, so the image starts grey.
        RepaintRows();
    }
    // The strip is hidden or no scan could start: the stretched picture would stand for nothing,
    // so it is dropped and the rows are painted grey.
    if (IsOn() && m_scan.Start(m_strPath, m_rows, [this] { m_watcher.Poke(); })) {
        m_bCollecting = true;
        m_bFollowing = true;
        m_watcher.Watch(*m_scan.Task());
        // Writes after the scan has ended are told by the system; those during it, by the scan.
        const QString path = QString::fromStdString(m_strPath);
        // The watcher holds at most this one path; a new path replaces the old one, the same path
        // is not added twice.
        if (!m_fileWatch.files().contains(path)) {
            if (!m_fileWatch.files().isEmpty())
                m_fileWatch.removePaths(m_fileWatch.files());
            m_fileWatch.addPath(path);
        }
    } else if (m_bPlaceholder) {
        m_bPlaceholder = false;
        RepaintRows();
    }
    update();
}

void COverviewStrip::StopScan() {
    m_scan.Stop();
    m_watcher.Release();
    m_changeTimer.stop();
    m_bCollecting = false;
    // Cleared here, so showing the strip again calls Restart.
    m_bFollowing = false;
    if (!m_fileWatch.files().isEmpty())
        m_fileWatch.removePaths(m_fileWatch.files());
}

void COverviewStrip::OnScanEnded() {
    CollectRows();
    // The timer already running means a restart is pending; further changes join it instead of
    // starting another.
    if (m_scan.Outcome() == ETaskOutcome::SourceChanged && !m_changeTimer.isActive())
        m_changeTimer.start(CHANGE_MS, this);
}

void COverviewStrip::OnFileChanged() {
    if (m_bFollowing && m_scan.FileChanged() && !m_changeTimer.isActive())
        m_changeTimer.start(CHANGE_MS, this);
}

void COverviewStrip::UpdateOverlayRows() {
    UpdateMarkRows();
    for (SHighlight& highlight : m_highlights)
        highlight.arRows = m_rows.RowsCovering(highlight.arRanges);
}

void COverviewStrip::CollectRows() {
    // Only a scan of the present rows has rows to give.
    if (!m_bCollecting)
        return;
    // IsDone is read before Collect, so collecting stops only after a Collect that came after the
    // scan's end.
    const bool bDone = m_scan.IsDone();
    const bool bSampled = m_scan.IsSampled();
    if (m_scan.Collect(m_arRows) || (m_bPlaceholder && bSampled)) {
        // Once every row is sampled, the placeholder ends and rows still Unknown are painted grey
        // instead of keeping the old picture.
        m_bPlaceholder = m_bPlaceholder && !bSampled;
        RepaintRows();
        update();
    }
    if (bDone)
        m_bCollecting = false;
}

void COverviewStrip::RepaintRows() {
    for (int y = 0; y < m_image.height() && y < static_cast<int>(m_arRows.size()); ++y) {
        const EByteClass cls = m_arRows[static_cast<size_t>(y)].Class();
        // While the placeholder stands, an Unknown row keeps its stretched pixel.
        if (cls != EByteClass::Unknown || !m_bPlaceholder)
            m_image.setPixel(0, y, ClassColor(cls).rgb());
    }
}

void COverviewStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_image.isNull())
        return;
    // Three lanes: the highlight bars, the classes, the ticks of the marks.
    const int w = width();
    const int classLeft = HIGHLIGHT_KINDS * BAR_WIDTH;
    const int classRight = w - TICK_WIDTH;
    const int rows = m_rows.Rows();
    painter.drawImage(QRect(classLeft, 0, classRight - classLeft, rows), m_image);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(classLeft - 1, 0, classLeft - 1, rows - 1);
    painter.drawLine(classRight, 0, classRight, rows - 1);
    for (int kind = 0; kind < HIGHLIGHT_KINDS; ++kind)
        ForEachRun(m_highlights[static_cast<size_t>(kind)].arRows, [&](int first, int last) {
            painter.fillRect(kind * BAR_WIDTH, first, BAR_WIDTH, last - first + 1,
                             HIGHLIGHT_COLORS[kind]);
        });
    ForEachRun(m_arMarkRows, [&](int first, int last) {
        painter.fillRect(classRight + 1, first, TICK_WIDTH - 1, last - first + 1, TICK_COLOR);
    });
    const auto [first, last] = PageRows();
    if (first < 0)
        return;
    // Centred on the page's rows where it must be taller than they are.
    int top = first;
    int bottom = last;
    // Example: 100 rows, page on row 98: grow is 3, top becomes 97, bottom is capped at 99, and
    // top moves back to 96, so the four-row frame stays inside the strip.
    const int grow = FRAME_MIN_HEIGHT - (bottom - top + 1);
    if (grow > 0) {
        top = std::max(0, top - grow / 2);
        bottom = std::min(rows - 1, top + FRAME_MIN_HEIGHT - 1);
        top = std::max(0, bottom - FRAME_MIN_HEIGHT + 1);
    }
    painter.setPen(FRAME_COLOR);
    painter.drawRect(0, top, w - 1, bottom - top);
    // The white inner line is drawn only when the frame is tall enough to hold it inside the black
    // one.
    if (bottom - top > 2) {
        painter.setPen(Qt::white);
        painter.drawRect(1, top + 1, w - 3, bottom - top - 2);
    }
}

void COverviewStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // An unchanged height, or no file and no rows, needs no new rows.
    if (e->size().height() == m_rows.Rows() || (m_rows.IsEmpty() && m_nLength == 0))
        return;
    // The first height is taken at once; later ones once the size has settled.
    if (m_rows.IsEmpty())
        Restart();
    else
        m_resizeTimer.start(RESIZE_MS, this);
}

void COverviewStrip::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Hidden, the strip reads nothing; shown again, the file may have changed meanwhile.
    if (!visible)
        StopScan();
    else if (!m_bFollowing)
        Restart();
}

bool COverviewStrip::IsOn() const {
    // Hiding the window does not stop the strip, only hiding the strip itself does.
    return parentWidget() != nullptr ? isVisibleTo(parentWidget()) : !isHidden();
}

void COverviewStrip::timerEvent(QTimerEvent* e) {
    // Both timers repeat until stopped; Restart stops the resize timer itself and the change timer
    // through StopScan.
    if (e->timerId() == m_changeTimer.timerId()) {
        Restart();
    } else if (e->timerId() == m_resizeTimer.timerId()) {
        Restart();
    } else {
        QWidget::timerEvent(e);
    }
}

int COverviewStrip::RowAt(int y) const {
    // Clamped, so a drag above or below the strip goes to the first or last row.
    return m_rows.IsEmpty() ? -1 : std::clamp(y, 0, m_rows.Rows() - 1);
}

void COverviewStrip::GoToRow(int y) {
    // A press clears m_nDragRow first, so a click on the row already gone to still goes there
    // again.
    if (y < 0 || y == m_nDragRow)
        return;
    m_nDragRow = y;
    if (m_fnGoTo)
        m_fnGoTo(m_rows.RowStart(y));
}

void COverviewStrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_nDragRow = -1;
    GoToRow(RowAt(e->position().toPoint().y()));
}

void COverviewStrip::mouseMoveEvent(QMouseEvent* e) {
    if ((e->buttons() & Qt::LeftButton) != 0)
        GoToRow(RowAt(e->position().toPoint().y()));
}

void COverviewStrip::wheelEvent(QWheelEvent* e) {
    e->accept();
    const QPoint angle = e->angleDelta();
    // A page a notch; turning the wheel away from the user goes towards the file's start, as
    // in the view.
    const int64_t steps = m_wheel.Turn(angle.y() != 0 ? angle.y() : angle.x(), 1, true);
    // A negative count asks for the next page, a positive one for the previous, one call per step.
    for (int64_t i = 0; m_fnPage && i < std::abs(steps); ++i)
        m_fnPage(steps < 0);
}

QString COverviewStrip::RowToolTip(int y) const {
    const QString legend = QString::fromUtf8(TEXT_LEGEND);
    if (m_rows.IsEmpty() || y < 0 || y >= m_rows.Rows())
        return legend;
    const bool bHex = m_fnIsHex && m_fnIsHex();
    const auto number = [bHex](int64_t value) {
        return bHex ? QString::number(static_cast<quint64>(value), 16).toUpper()
                    : QString::number(value);
    };
    const CByteSummary& row = m_arRows[static_cast<size_t>(y)];
    QString text =
        QString::fromUtf8(TEXT_RANGE).arg(number(m_rows.RowStart(y)), number(m_rows.RowEnd(y) - 1));
    text += u'\n';
    text += ClassName(row.Class());
    if (row.Class() != EByteClass::Unknown) {
        // Two decimals with a comma as the decimal mark.
        const QString entropy = QString::number(row.Entropy(), 'f', 2).replace(u'.', u',');
        text += u'\n';
        // A row whose entropy is not exact was only sampled and says so.
        text += QString::fromUtf8(row.IsExact() ? TEXT_ENTROPY : TEXT_ESTIMATED).arg(entropy);
    }
    return text + QStringLiteral("\n\n") + legend;
}

bool COverviewStrip::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        // The text follows the row under the mouse at each request instead of one fixed tooltip.
        QToolTip::showText(help->globalPos(), RowToolTip(RowAt(help->pos().y())), this);
        return true;
    }
    return QWidget::event(e);
}
