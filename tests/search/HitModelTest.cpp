#include "search/CHitList.h"
#include "search/CHitModel.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The numbers of the list, its counts and sizes, stand to the right under titles that stand
// to the right too; the texts stand to the left. With or without the count column.
TEST(HitModel, NumbersStandRightTextsLeft) {
    CHitList hits;
    hits.Add({3, "a.txt", "/daten/", 0, true, 1234});
    CHitModel model(hits, nullptr);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    struct Case {
        QStringList titles;
        std::vector<Qt::Alignment> alignments;
    };
    const Case cases[] = {
        {{"Vorkommen", "Dateiname", "Verzeichnis", "Änderungsdatum", "Dateigröße"},
         {right, left, left, left, right}},
        {{"Dateiname", "Verzeichnis", "Änderungsdatum", "Dateigröße"}, {left, left, left, right}},
    };
    for (const Case& c : cases) {
        model.SetColumns(c.titles);
        model.ShowAppendedRows();
        for (int column = 0; column < static_cast<int>(c.titles.size()); ++column) {
            SCOPED_TRACE(c.titles[column].toStdString());
            const auto at = static_cast<size_t>(column);
            EXPECT_EQ(
                model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                c.alignments[at]);
            EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                          .value<Qt::Alignment>(),
                      c.alignments[at]);
        }
    }
}

} // namespace
