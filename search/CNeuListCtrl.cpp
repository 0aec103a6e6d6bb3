#include "search/CNeuListCtrl.h"

#include "search/CHitModel.h"
#include "search/SearchHit.h"

#include <QFile>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace {

// Room beside a column's text.
constexpr int COLUMN_TEXT_MARGIN = 12;
constexpr QRgb GRID_COLOUR = 0xFFD8D8D8;

} // namespace

CNeuListCtrl::CNeuListCtrl(CHitList& hits, QWidget* parent)
    : QTreeView(parent), m_pModel(new CHitModel(hits, this)) {
    setModel(m_pModel);
    const QFontMetrics metrics = fontMetrics();
    for (int c = 0; c < static_cast<int>(m_asciiAdvance.size()); ++c)
        m_asciiAdvance[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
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
    for (int c = 0; c < titles.size(); ++c)
        header()->resizeSection(c, GetColumnTextWidth(titles[c]));
}

void CNeuListCtrl::ShowAppendedRows() {
    const int first = m_pModel->ShowAppendedRows();
    if (first >= 0)
        WidenColumns(first, m_pModel->rowCount() - 1);
}

void CNeuListCtrl::WidenColumns(int first, int last) {
    last = std::min(last, m_pModel->rowCount() - 1);
    char text[HIT_TEXT_ROOM];
    for (int c = 0; c < m_pModel->columnCount(); ++c) {
        const int field = m_pModel->Field(c);
        int width = header()->sectionSize(c);
        for (int r = first; r <= last; ++r) {
            const SearchHit& hit = m_pModel->Hit(r);
            const int needed =
                field == HIT_FIELD_NAME ? TextWidth(hit.name)
                : field == HIT_FIELD_DIRECTORY
                    ? TextWidth(hit.directory)
                    : TextWidth(std::string_view(text, HitFieldText(hit, field, text)));
            width = std::max(width, needed + COLUMN_TEXT_MARGIN);
        }
        if (width > header()->sectionSize(c))
            header()->resizeSection(c, width);
    }
}

void CNeuListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    painter->save();
    painter->setPen(QColor::fromRgba(GRID_COLOUR));
    // Along the top of each row: a line along the bottom would cover underscores.
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.top(), r.right(), r.top());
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
