// The search dialog as a whole, on the offscreen platform:
//   search_dialog_bench search DIR TEXT PROFILE [exact]
//                                                a whole search with "Suchen": the walk of DIR
//                                                with its subdirectories and the content pass
//                                                for TEXT, case ignored unless "exact"; prints
//                                                the rows left and the files that could not be
//                                                read
//   search_dialog_bench names N FILE             writes N file names, one a line
//   search_dialog_bench list FILE                lists the names of FILE in the result list,
//                                                shown in batches as the walk shows them, then
//                                                sorts it by name and by size
#include "platform/CProfileStore.h"
#include "search/CDlgSearch.h"
#include "search/CDlgSearchWnd.h"
#include "search/CHitList.h"
#include "search/CHitModel.h"
#include "search/CNeuListCtrl.h"
#include "search/CompareHits.h"
#include "search/SearchHit.h"
#include "search/CSearchState.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <algorithm>

namespace {

constexpr size_t WALK_BATCH = 20000;

int Search(QApplication& app, const char* dir, const char* text, const char* profile, bool bExact) {
    CProfileStore store(profile);
    CDlgSearch dlg(nullptr, store, nullptr);
    int errors = 0;
    dlg.SetMessageBox([&errors](const QString&) { ++errors; });
    dlg.Create();
    CDlgSearchWnd* window = dlg.GetWindow();
    window->findChild<QLineEdit*>(QStringLiteral("IDC_VERZEICHNIS"))
        ->setText(QString::fromUtf8(dir));
    window->findChild<QLineEdit*>(QStringLiteral("IDC_DATEIMUSTER"))->clear();
    window->findChild<QLineEdit*>(QStringLiteral("IDC_TEXT"))->setText(QString::fromUtf8(text));
    window->findChild<QCheckBox*>(QStringLiteral("IDC_GROSS_KLEIN"))->setChecked(bExact);
    window->findChild<QPushButton*>(QStringLiteral("IDC_SUCHEN"))->click();
    while (dlg.IsBusy())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    const auto* list = window->findChild<CNeuListCtrl*>(QStringLiteral("IDC_TREFFER"));
    std::printf("rows %d, unreadable %d\n", list->model()->rowCount(), errors);

    return 0;
}

int Names(size_t count, const char* file) {
    std::mt19937 random(1);
    std::ofstream out(file);
    for (size_t i = 0; i < count; ++i)
        out << "Datei_" << random() % 10000000 << (i % 3 == 0 ? ".TXT" : ".dat") << '\n';
    return out ? 0 : 1;
}

SearchHit MakeHit(const std::string& name, size_t n) {
    SearchHit hit;
    hit.name = name;
    hit.directory = "/home/benutzer/daten/ordner_" + std::to_string(n / 500) + "/";
    hit.size = static_cast<int64_t>(n * 7919 % 1000003) + 1;
    SetHitModified(hit, static_cast<time_t>(1600000000 + n));
    return hit;
}

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Prints shell assignments: the rows added without a window, the rows added and shown in the
// walk's batches (with the longest stop of the window), the sort of the shown list by name
// and by size, each with the repaint.
int List(QApplication& app, const char* file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    for (std::string name; std::getline(in, name);)
        names.push_back(name);

    QElapsedTimer clock;
    clock.start();
    {
        CHitList bare;
        for (size_t n = 0; n < names.size(); ++n)
            bare.Add(MakeHit(names[n], n));
    }
    const double fillBare = Seconds(clock);

    CHitList hits;
    CNeuListCtrl list(hits, nullptr);
    list.SetReportStyle();
    list.resize(800, 600);
    list.show();
    list.SetColumns({QStringLiteral("Dateiname"), QStringLiteral("Verzeichnis"),
                     QStringLiteral("Änderungsdatum"), QStringLiteral("Dateigröße")});
    app.processEvents();
    clock.restart();
    double worst = 0;
    QElapsedTimer batch;
    batch.start();
    for (size_t n = 0; n < names.size(); ++n) {
        hits.Add(MakeHit(names[n], n));
        if ((n + 1) % WALK_BATCH == 0 || n + 1 == names.size()) {
            const double before = Seconds(batch);
            list.ShowAppendedRows();
            app.processEvents();
            worst = std::max(worst, Seconds(batch) - before);
        }
    }
    const double fillShown = Seconds(clock);

    list.setCurrentIndex(list.model()->index(0, 0));
    clock.restart();
    list.HitModel()->Sort(0, SORT_ASCENDING);
    app.processEvents();
    const double sortName = Seconds(clock);
    clock.restart();
    list.HitModel()->Sort(3, SORT_DESCENDING);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    app.processEvents();
    const double sortSize = Seconds(clock);
    std::printf("fill_bare=%.4f fill_shown=%.4f worst_stop=%.4f sort_name=%.4f sort_size=%.4f\n",
                fillBare, fillShown, worst, sortName, sortSize);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "names" && argc == 4)
        return Names(std::strtoull(argv[2], nullptr, 10), argv[3]);
    QApplication app(argc, argv);
    if (mode == "search" && (argc == 5 || argc == 6))
        return Search(app, argv[2], argv[3], argv[4],
                      argc == 6 && std::strcmp(argv[5], "exact") == 0);
    if (mode == "list" && argc == 3)
        return List(app, argv[2]);
    std::fprintf(stderr,
                 "usage: search_dialog_bench search DIR TEXT PROFILE [exact] | names N FILE | "
                 "list FILE\n");
    return 2;
}
