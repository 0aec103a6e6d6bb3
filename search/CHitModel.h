#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

class CHitList;
struct SearchHit;

// The result list's rows as a Qt model over the dialog's hit list. Rows that the walk appends
// become visible in batches (ShowAppendedRows), so a long walk signals the view a few times a
// second instead of once per file.
class CHitModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CHitModel(CHitList& hits, QObject* parent);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    // The field a column shows: the full set starts with the count, the short one without.
    [[nodiscard]] int Field(int column) const;
    // How a column's texts and title stand: numbers to the right, the rest to the left.
    [[nodiscard]] Qt::Alignment Alignment(int column) const;
    [[nodiscard]] QString Text(int row, int column) const;
    [[nodiscard]] const SearchHit& Hit(int row) const;

    // Replaces the columns and drops every row from view (the hits themselves are freed by
    // their owner).
    void SetColumns(const QStringList& titles);
    // Frees every hit and removes every row; the columns stay.
    void FreeRows();
    // Makes the hits appended since the last call visible; answers the first new row, or -1.
    int ShowAppendedRows();
    // The count of the rows first to last changed.
    void CountsChanged(int first, int last);
    // Removes the rows given in increasing order and frees their records at once, however
    // many runs they form; the selection and the current row follow the rows that stay.
    void RemoveRows(const std::vector<size_t>& rows);
    // Sorts by the field the column shows, in the direction (SORT_ASCENDING or
    // SORT_DESCENDING); the selection and the current row follow their rows.
    void Sort(int column, int direction);

private:
    CHitList& m_hits;
    QStringList m_titles;
    int m_nRows = 0;
};
