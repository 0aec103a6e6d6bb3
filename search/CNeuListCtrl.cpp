/*
 * A tree view in list form over a CHitModel that it creates as its own child. Column widths come
 * from summing cached ASCII advances, with the font's layout only for other texts, and numbers
 * count digits when every digit is equally wide. Columns only widen, and only as rows are shown or
 * fields change. Each row is painted with grid lines over it. A large change of data repaints the
 * whole viewport.
 */
#include "search/CNeuListCtrl.h"

#include "search/CHitModel.h"
#include "search/SearchHit.h"

#include <QFile>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <span>

namespace {

// Room beside a column's text.
constexpr int COLUMN_TEXT_MARGIN = 12;
constexpr QRgb GRID_COLOUR = 0xFFD8D8D8;
constexpr int MANY_CHANGED_ROWS = 64;

} // namespace

CNeuListCtrl::CNeuListCtrl(CHitList& hits, QWidget* parent)
    : QTreeView(parent), m_pModel(new CHitModel(hits, this)) {
    setModel(m_pModel);
    const QFontMetrics metrics = fontMetrics();
    // Every code below 128, control characters included.
    for (int c = 0; c < static_cast<int>(m_asciiAdvance.size()); ++c)
        m_asciiAdvance[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
    // The ten entries from '0' on: the digits '0' to '9'.
    const auto digits = std::span(m_asciiAdvance).subspan('0', 10);
    if (std::all_of(digits.begin(), digits.end(), [&](int a) { return a == digits[0]; })) {
        m_nDigitAdvance = digits[0];
        // Measured once from a sample of the time format, which holds only digits, dots, a space
        // and colons. It is used only while m_nDigitAdvance is set.
        m_nTimeWidth = TextWidth(std::string_view("00.00.0000 00:00:00"));
    }
}

void CNeuListCtrl::SetReportStyle() {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

void CNeuListCtrl::DeleteAllColumnsAndItems() {
    m_pModel->SetColumns({});
}

int CNeuListCtrl::TextWidth(const QString& text) const {
    int width = 0;
    for (const QChar c : text) {
        // One character outside ASCII sends the whole text to the font's layout; summed advances
        // leave kerning out.
        if (c.unicode() >= m_asciiAdvance.size())
            return fontMetrics().horizontalAdvance(text);
        width += m_asciiAdvance[c.unicode()];
    }
    return width;
}

int CNeuListCtrl::TextWidth(std::string_view text) const {
    int width = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // A byte of 128 or more decodes the whole text as a file name, as the model does for
        // display.
        if (b >= m_asciiAdvance.size())
            return fontMetrics().horizontalAdvance(
                QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size()))));
        width += m_asciiAdvance[b];
    }
    return width;
}

int CNeuListCtrl::GetColumnTextWidth(const QString& text) const {
    return TextWidth(text) + COLUMN_TEXT_MARGIN;
}

void CNeuListCtrl::SetColumns(const QStringList& titles) {
    m_pModel->SetColumns(titles);
    // The model's reset has already removed the rows, so only the titles set the widths.
    for (int c = 0; c < titles.size(); ++c)
        header()->resizeSection(c, GetColumnTextWidth(titles[c]));
}

void CNeuListCtrl::ShowAppendedRows() {
    const int first = m_pModel->ShowAppendedRows();
    if (first >= 0)
        WidenColumns(first, m_pModel->rowCount() - 1);
}

void CNeuListCtrl::WidenColumns(int first, int last, unsigned fields) {
    // Clamped to the shown rows; first is taken as given.
    last = std::min(last, m_pModel->rowCount() - 1);
    const int columns = m_pModel->columnCount();
    // Holds one width per column, so there can be at most HIT_FIELDS columns.
    std::array<int, HIT_FIELDS> widths{};
    for (int c = 0; c < columns; ++c)
        widths[static_cast<size_t>(c)] = header()->sectionSize(c);
    // Row by row: each record is visited once, however many columns there are. Rows in walk
    // order mostly share their directory with the row before.
    const std::string* pLastDirectory = nullptr;
    for (int r = first; r <= last; ++r) {
        const SearchHit& hit = m_pModel->Hit(r);
        for (int c = 0; c < columns; ++c) {
            const int field = m_pModel->Field(c);
            if ((fields & (1U << field)) == 0)
                continue;
            if (field == HIT_FIELD_DIRECTORY) {
                // Skips a directory equal to the last one measured. The pointer stays valid
                // because the list owns each record and nothing changes it during the loop.
                if (pLastDirectory != nullptr && *pLastDirectory == hit.directory)
                    continue;
                pLastDirectory = &hit.directory;
            }
            int& width = widths[static_cast<size_t>(c)];
            width = std::max(width, FieldWidth(hit, field) + COLUMN_TEXT_MARGIN);
        }
    }
    // Only widths that grew are set, so a column never shrinks here.
    for (int c = 0; c < columns; ++c)
        if (widths[static_cast<size_t>(c)] > header()->sectionSize(c))
            header()->resizeSection(c, widths[static_cast<size_t>(c)]);
}

int CNeuListCtrl::FieldWidth(const SearchHit& hit, int field) const {
    if (field == HIT_FIELD_NAME)
        return TextWidth(hit.name);
    if (field == HIT_FIELD_DIRECTORY)
        return TextWidth(hit.directory);
    // The shortcuts need every digit to be equally wide; otherwise the text is built and measured.
    if (m_nDigitAdvance >= 0) {
        const bool known = hit.size >= 0;
        // Without a known size or a valid time, the field's text is measured instead.
        if (field == HIT_FIELD_MODIFIED && known && hit.modifiedValid)
            return m_nTimeWidth;
        const int64_t number = field == HIT_FIELD_COUNT ? hit.count : hit.size;
        if ((field == HIT_FIELD_COUNT || (field == HIT_FIELD_SIZE && known)) && number >= 0) {
            // For example, 12345 passes 1234, 123, 12 and 1, which gives 5 digits and 5 times the
            // advance. Negative numbers fall through to the text.
            int digits = 1;
            for (int64_t rest = number / 10; rest > 0; rest /= 10)
                ++digits;
            return digits * m_nDigitAdvance;
        }
    }
    char text[HIT_TEXT_ROOM];
    return TextWidth(std::string_view(text, HitFieldText(hit, field, text)));
}

void CNeuListCtrl::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    // The rows have no editors and no sizes of their own: showing a change is a repaint. For
    // many rows at once, the view's search for the changed rows on the screen would cost more
    // than repainting all that shows.
    if (bottomRight.row() - topLeft.row() >= MANY_CHANGED_ROWS) {
        viewport()->update();
        return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void CNeuListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    // Save and restore keep the grid pen from reaching later painting.
    painter->save();
    painter->setPen(QColor::fromRgba(GRID_COLOUR));
    // Along the top of each row: a line along the bottom would cover underscores.
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.top(), r.right(), r.top());
    // Walks the sections in the order they show; the line sits on the last pixel of each section
    // that is not hidden.
    for (int v = 0; v < header()->count(); ++v) {
        const int logical = header()->logicalIndex(v);
        if (header()->isSectionHidden(logical))
            continue;
        const int x =
            header()->sectionViewportPosition(logical) + header()->sectionSize(logical) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}
