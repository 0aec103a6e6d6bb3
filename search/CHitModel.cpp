/*
 * Shows the rows of a CHitList to a Qt view as a flat table, but only its first m_nRows hits, so
 * the list can grow ahead of what the view has been told. Columns come from the title list, and
 * Field maps each column to a hit field, shifted by one for the short set. Every change of rows
 * goes through Qt's reset, insert, dataChanged or layout signals. RemoveRows and Sort also move
 * the persistent indexes, so the selection and the current row follow their rows. The list is held
 * by reference and is owned by the caller.
 */
#include "search/CHitModel.h"

#include "search/CHitList.h"
#include "search/SearchHit.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// Columns of the short set (without "Vorkommen") show the field one further on.
constexpr int FULL_COLUMN_SET = HIT_FIELDS;

} // namespace

CHitModel::CHitModel(CHitList& hits, QObject* parent) : QAbstractTableModel(parent), m_hits(hits) {}

int CHitModel::rowCount(const QModelIndex& parent) const {
    // m_nRows, not the list's size: hits appended since the last ShowAppendedRows stay invisible.
    return parent.isValid() ? 0 : m_nRows;
}

int CHitModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

int CHitModel::Field(int column) const {
    // Any title count other than HIT_FIELDS counts as the short set, an empty one included.
    return m_titles.size() == FULL_COLUMN_SET ? column : column + 1;
}

const SearchHit& CHitModel::Hit(int row) const {
    return m_hits.At(static_cast<size_t>(row));
}

QString CHitModel::Text(int row, int column) const {
    const SearchHit& hit = m_hits.At(static_cast<size_t>(row));
    const int field = Field(column);
    if (field == HIT_FIELD_NAME)
        return QFile::decodeName(hit.name.c_str());
    if (field == HIT_FIELD_DIRECTORY)
        return QFile::decodeName(hit.directory.c_str());
    // HitFieldText fills the buffer and answers the length used; these fields are read as Latin-1,
    // while names and directories are decoded as file names.
    char text[HIT_TEXT_ROOM];
    return QString::fromLatin1(text, static_cast<qsizetype>(HitFieldText(hit, field, text)));
}

Qt::Alignment CHitModel::Alignment(int column) const {
    // Numbers line up by their last digit, as in every list of numbers.
    const int field = Field(column);
    const bool number = field == HIT_FIELD_COUNT || field == HIT_FIELD_SIZE;
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant CHitModel::data(const QModelIndex& index, int role) const {
    // The row is checked against m_nRows, because the list may already hold rows the view has not
    // been shown.
    if (!index.isValid() || index.row() >= m_nRows || index.column() >= m_titles.size())
        return {};
    if (role == Qt::DisplayRole)
        return Text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Alignment(index.column()));
    return {};
}

QVariant CHitModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Alignment(section));
    return {};
}

void CHitModel::SetColumns(const QStringList& titles) {
    beginResetModel();
    m_titles = titles;
    // The hits stay in the list, so a later ShowAppendedRows shows every one of them again.
    m_nRows = 0;
    endResetModel();
}

void CHitModel::FreeRows() {
    beginResetModel();
    m_hits.Clear();
    m_nRows = 0;
    endResetModel();
}

int CHitModel::ShowAppendedRows() {
    const int total = static_cast<int>(m_hits.Size());
    // -1 also when the list has fewer hits than are shown. For example, with 100 rows shown and
    // 130 hits, rows 100 to 129 are inserted and 100 is answered.
    if (total <= m_nRows)
        return -1;
    const int first = m_nRows;
    beginInsertRows(QModelIndex(), first, total - 1);
    m_nRows = total;
    endInsertRows();
    return first;
}

void CHitModel::CountsChanged(int first, int last) {
    // With no columns there is no valid index to name; first > last is an empty range.
    if (first > last || m_titles.isEmpty())
        return;
    emit dataChanged(index(first, 0), index(last, static_cast<int>(m_titles.size()) - 1),
                     {Qt::DisplayRole});
}

void CHitModel::RemoveRows(const std::vector<size_t>& rows) {
    // The rows must be in increasing order; when the last one lies beyond the shown rows, nothing
    // at all is removed.
    if (rows.empty() || rows.back() >= static_cast<size_t>(m_nRows))
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const auto row = static_cast<size_t>(i.row());
        // Counts the removed rows that come before this one. Removing {2, 5} invalidates an index
        // at row 5 and moves one at row 7 down by two, to row 5.
        const auto at = std::lower_bound(rows.begin(), rows.end(), row);
        if (at != rows.end() && *at == row)
            after.push_back(QModelIndex());
        else
            after.push_back(
                index(static_cast<int>(row - static_cast<size_t>(at - rows.begin())), i.column()));
    }
    m_hits.RemoveRows(rows);
    // Kept in step with the list, which has just lost exactly rows.size() records.
    m_nRows -= static_cast<int>(rows.size());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void CHitModel::Sort(int column, int direction) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // order[r] is the former index of the row now at r; it is inverted here. For example, order
    // {2, 0, 1} gives newRow[2]=0, newRow[0]=1 and newRow[1]=2.
    const std::vector<uint32_t> order = m_hits.Sort(Field(column), direction);
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> newRow(order.size());
        for (size_t r = 0; r < order.size(); ++r)
            newRow[order[r]] = static_cast<int>(r);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& i : before)
            after.push_back(index(newRow[static_cast<size_t>(i.row())], i.column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
