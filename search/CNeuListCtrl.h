#pragma once

#include "search/SearchHit.h"

#include <QStringList>
#include <QTreeView>

#include <array>
#include <string_view>

class CHitList;
class CHitModel;
struct SearchHit;

// The result list: one row per found file with its columns, several rows selectable, movable
// columns that widen to their texts, and grid lines.
class CNeuListCtrl : public QTreeView {
    Q_OBJECT
public:
    CNeuListCtrl(CHitList& hits, QWidget* parent);

    [[nodiscard]] CHitModel* HitModel() const { return m_pModel; }

    // Report look: full-row selection, grid lines, movable columns, several rows selectable.
    void SetReportStyle();
    // Removes every column and row from view; the dialog has freed the hits before.
    void DeleteAllColumnsAndItems();
    // The width a column needs to show the text.
    [[nodiscard]] int GetColumnTextWidth(const QString& text) const;
    // Replaces the columns, each as wide as its title needs, and removes every row.
    void SetColumns(const QStringList& titles);
    // Shows the rows appended to the hit list since the last call and widens the columns to
    // their texts; columns only grow.
    void ShowAppendedRows();
    // The fields of a row as bits for WidenColumns: bit f for field f (SearchHit.h).
    static constexpr unsigned ALL_FIELDS = (1U << HIT_FIELDS) - 1;
    static constexpr unsigned NUMBER_FIELDS =
        (1U << HIT_FIELD_COUNT) | (1U << HIT_FIELD_MODIFIED) | (1U << HIT_FIELD_SIZE);
    // Widens the columns of the given fields to their texts in the shown rows first to last,
    // where those fields have changed.
    void WidenColumns(int first, int last, unsigned fields = ALL_FIELDS);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    [[nodiscard]] int TextWidth(const QString& text) const;
    // The same for a text as the hits hold it (UTF-8 or raw bytes).
    [[nodiscard]] int TextWidth(std::string_view text) const;
    // The width of a field's text.
    [[nodiscard]] int FieldWidth(const SearchHit& hit, int field) const;

    CHitModel* m_pModel;
    // Advances of the ASCII characters in the list's font: most texts are ASCII, and summing
    // them is much cheaper than laying the text out.
    std::array<int, 128> m_asciiAdvance{};
    // The advance of every digit when all are alike (as in most fonts), else -1: numbers and
    // times then need no text to be measured.
    int m_nDigitAdvance = -1;
    int m_nTimeWidth = 0;
};
