// Times the overview strip, one measurement per run, printed in seconds:
//   overview_bench open FILE        the document opens FILE and loads its first page
//   overview_bench first FILE       the same, and the strip's rows are all sampled
//   overview_bench refine FILE      the strip's rows are all counted exactly, at normal priority
//   overview_bench flip FILE on|off a page flip of the view at 1920 x 1080, with the strip
//                                   beside it (refining in the background as in the program)
//                                   or hidden
//   overview_bench marks FILE strip|none
//                                   the program's peak memory in MiB once a search has left 30
//                                   million marks in FILE, and the seconds of one Space then,
//                                   with the strip beside the view or the view alone
//   overview_bench restart FILE     the wait for the strip's scan to start over (a new height,
//                                   another file) while it refines FILE in the background
// benchmarks/overview.sh runs them in turns against their references.
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "doc/IDocView.h"
#include "overview/COverviewPane.h"
#include "overview/COverviewRows.h"
#include "overview/COverviewScan.h"
#include "overview/COverviewStrip.h"
#include "platform/CProfileStore.h"
#include "view/CPyxwellView.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// A strip as tall as a window on a 1920 x 1080 screen leaves it.
constexpr int ROWS = 1000;
constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int FLIPS = 60;
constexpr int64_t MARKS = 100000;
constexpr int64_t MANY_MARKS = 30000000;
constexpr int TOGGLES = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The page size of a view at 1920 x 1080.
class BenchView : public IDocView {
public:
    uint32_t GetPageBytes() const override { return 60 * 40; }
    void OnInitialUpdate() override {}
    void OnUpdate(int, void*) override {}
};

bool OpenDocument(CPyxwellDoc& doc, const char* path) {
    return doc.OpenDocumentFile(path) == CPyxwellDoc::OpenResult::Opened && doc.IsOpen() &&
           doc.MoveTo(POS_FIRST, true);
}

int Scan(const char* path, bool bRefine) {
    const Clock::time_point start = Clock::now();
    BenchView view;
    CPyxwellDoc doc;
    doc.AddView(&view);
    if (!OpenDocument(doc, path))
        return 1;
    COverviewScan scan;
    scan.SetBackground(false);
    scan.SetRefine(bRefine);
    if (!scan.Start(doc.m_file.OpenName(), COverviewRows(doc.m_nFileLength, ROWS)))
        return 1;
    while (bRefine ? !scan.IsDone() : !scan.IsSampled())
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    std::printf("%.6f\n", Seconds(start));
    return 0;
}

int Restart(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0)
        return 1;
    const COverviewRows rows(st.st_size, ROWS);
    COverviewScan scan;
    if (!scan.Start(path, rows))
        return 1;
    while (!scan.IsSampled())
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    // Refining at idle priority by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Clock::time_point start = Clock::now();
    if (!scan.Start(path, rows))
        return 1;
    std::printf("%.6f\n", Seconds(start));
    return 0;
}

int Open(const char* path) {
    const Clock::time_point start = Clock::now();
    BenchView view;
    CPyxwellDoc doc;
    doc.AddView(&view);
    if (!OpenDocument(doc, path))
        return 1;
    std::printf("%.6f\n", Seconds(start));
    return 0;
}

int Flip(int argc, char** argv, bool bStrip) {
    QApplication app(argc, argv);
    CProfileStore profile;
    CPyxwellDoc doc;
    QWidget top;
    auto* view = new CPyxwellView(doc, profile, nullptr, &top);
    auto* pane = new COverviewPane(doc, profile, view, &top);
    // The view has the same size either way: the strip comes beside it.
    const int width = WIDTH + (bStrip ? COverviewStrip::STRIP_WIDTH : 0);
    pane->Strip()->setVisible(bStrip);
    pane->resize(width, HEIGHT);
    top.resize(width, HEIGHT);
    top.show();
    if (doc.OpenDocumentFile(argv[2]) != CPyxwellDoc::OpenResult::Opened || !doc.IsOpen())
        return 1;
    std::vector<int64_t> marks;
    for (int64_t i = 0; i < MARKS; ++i)
        marks.push_back(doc.m_nFileLength / MARKS * i);
    doc.SetFoundMarks(std::move(marks), true);
    QImage image(width, HEIGHT, QImage::Format_ARGB32_Premultiplied);
    pane->render(&image);
    const Clock::time_point start = Clock::now();
    for (int n = 0; n < FLIPS; ++n) {
        doc.MoveTo(doc.CanMove(POS_NEXT) ? POS_NEXT : POS_FIRST, true);
        doc.UpdateAllViews(HINT_PAGE_LOADED);
        pane->render(&image);
        // The strip's timers: the rows found come in as the program gets them.
        QCoreApplication::processEvents();
    }
    std::printf("%.6f\n", Seconds(start) / FLIPS);
    return 0;
}

// VmHWM of /proc/self/status, in MiB.
long PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

int Marks(int argc, char** argv, bool bStrip) {
    QApplication app(argc, argv);
    CProfileStore profile;
    CPyxwellDoc doc;
    QWidget top;
    auto* view = new CPyxwellView(doc, profile, nullptr, &top);
    if (bStrip)
        new COverviewPane(doc, profile, view, &top);
    top.resize(WIDTH, HEIGHT);
    top.show();
    if (doc.OpenDocumentFile(argv[2]) != CPyxwellDoc::OpenResult::Opened || !doc.IsOpen())
        return 1;
    std::vector<int64_t> marks;
    marks.reserve(MANY_MARKS);
    for (int64_t i = 0; i < MANY_MARKS; ++i)
        marks.push_back(doc.m_nFileLength / MANY_MARKS * i);
    doc.SetFoundMarks(std::move(marks), true);
    QCoreApplication::processEvents();
    const long peak = PeakMiB();
    // Space on a byte between two marks in the middle, on and off again; the first one also
    // pays for the document's list of marks growing.
    const int64_t pos = doc.m_nFileLength / MANY_MARKS * (MANY_MARKS / 2) + 1;
    const Clock::time_point start = Clock::now();
    for (int n = 0; n < TOGGLES; ++n) {
        doc.SetMark(pos, n % 2 == 0);
        doc.UpdateAllViews(HINT_MARKS_CHANGED);
    }
    std::printf("%ld %.6f\n", peak, Seconds(start) / TOGGLES);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 3 ? argv[1] : "";
    if (mode == "open" && argc == 3)
        return Open(argv[2]);
    if (mode == "first" && argc == 3)
        return Scan(argv[2], false);
    if (mode == "refine" && argc == 3)
        return Scan(argv[2], true);
    if (mode == "flip" && argc == 4)
        return Flip(argc, argv, std::string(argv[3]) == "on");
    if (mode == "marks" && argc == 4)
        return Marks(argc, argv, std::string(argv[3]) == "strip");
    if (mode == "restart" && argc == 3)
        return Restart(argv[2]);
    std::fprintf(stderr,
                 "usage: overview_bench open|first|refine|restart FILE | flip FILE on|off | "
                 "marks FILE strip|none\n");
    return 2;
}
