// Times the marks at 10,000,000 entries. "prepare DIR" writes the files; "measure DIR" prints
// shell assignments of seconds for benchmarks/marks.sh.
#include "doc/CPyxwellDoc.h"
#include "doc/IDocView.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The number of marks in both prepared files and in the "many" document.
constexpr int64_t MARK_COUNT = 10'000'000;
constexpr int64_t FEW_MARKS = 1'000;
// 1 GiB; every random position falls in [0, DATA_LENGTH - 1].
constexpr int64_t DATA_LENGTH = int64_t{1} << 30;
constexpr uint32_t PAGE_BYTES = 4096;
constexpr int SET_PAIRS = 200;
// Only 3 pairs, because each one scans and sorts a list of 10 million entries.
constexpr int APPEND_SORT_PAIRS = 3;
constexpr int FINDS = 1'000'000;
constexpr int PAGE_LOADS = 20'000;

// Supplies only the page size the document asks its views for; updates are ignored.
class BenchView : public IDocView {
public:
    uint32_t GetPageBytes() const override { return PAGE_BYTES; }
    void OnInitialUpdate() override {}
    void OnUpdate(int, void*) override {}
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A fixed seed gives the same positions on every run; duplicates are possible.
std::vector<int64_t> RandomPositions(int64_t count, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int64_t> within(0, DATA_LENGTH - 1);
    std::vector<int64_t> positions(static_cast<size_t>(count));
    for (auto& p : positions)
        p = within(random);
    return positions;
}

int Prepare(const std::string& dir) {
    CPyxwellDoc doc;
    doc.m_arMarks = RandomPositions(MARK_COUNT, 1);
    // Both files hold the same positions: first sorted, then shuffled with seed 2.
    std::sort(doc.m_arMarks.begin(), doc.m_arMarks.end());
    if (!doc.WriteMarks(dir + "/ordered.mrk"))
        return 1;
    std::shuffle(doc.m_arMarks.begin(), doc.m_arMarks.end(), std::mt19937_64(2));
    if (!doc.WriteMarks(dir + "/unordered.mrk"))
        return 1;
    // ftruncate gives data.bin its full 1 GiB length without writing any data.
    const int fd = ::open((dir + "/data.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, DATA_LENGTH) != 0)
        return 1;
    ::close(fd);
    return 0;
}

double TimeRead(const std::string& path) {
    double best = 1e9;
    // Best of two runs; returns -1 if the read fails or yields a count other than MARK_COUNT.
    for (int run = 0; run < 2; ++run) {
        CPyxwellDoc doc;
        const auto start = std::chrono::steady_clock::now();
        if (!doc.ReadMarks(path) || doc.GetMarkCount() != MARK_COUNT)
            return -1;
        best = std::min(best, Seconds(start));
    }
    return best;
}

double TimeSort() {
    double best = 1e9;
    for (int run = 0; run < 2; ++run) {
        // Regenerated before each run, outside the timed part, so the second run sorts unsorted
        // data too.
        std::vector<int64_t> values = RandomPositions(MARK_COUNT, 3);
        const auto start = std::chrono::steady_clock::now();
        std::sort(values.begin(), values.end());
        best = std::min(best, Seconds(start));
    }
    return best;
}

// A document on the data file with `count` random marks.
void Load(CPyxwellDoc& doc, const std::string& dir, int64_t count) {
    // Opens data.bin, replaces the marks with `count` random ones (seed 4), sorts them and loads
    // the first page.
    doc.OnOpenDocument(dir + "/data.bin");
    doc.m_arMarks = RandomPositions(count, 4);
    doc.SortMarks();
    doc.MoveTo(POS_FIRST, false);
}

// Seconds per mark set and removed again.
double TimeSetMarks(CPyxwellDoc& doc) {
    const std::vector<int64_t> positions = RandomPositions(SET_PAIRS, 5);
    const auto start = std::chrono::steady_clock::now();
    for (const int64_t pos : positions) {
        // Each mark is set and then cleared, so the list is back to its original size after every
        // pair.
        doc.SetMark(pos, true);
        doc.SetMark(pos, false);
    }
    return Seconds(start) / SET_PAIRS;
}

// The same with a linear search, an append and a sort of the whole list each time.
double TimeSetAppendSort(std::vector<int64_t>& marks) {
    // Seed 5 again, so these are the first three positions TimeSetMarks used.
    const std::vector<int64_t> positions = RandomPositions(APPEND_SORT_PAIRS, 5);
    const auto start = std::chrono::steady_clock::now();
    for (const int64_t pos : positions) {
        // A position not yet in the list costs a linear search, an append and a full sort; the
        // second find then removes it.
        if (std::find(marks.begin(), marks.end(), pos) == marks.end()) {
            marks.push_back(pos);
            std::sort(marks.begin(), marks.end());
        }
        const auto at = std::find(marks.begin(), marks.end(), pos);
        if (at != marks.end())
            marks.erase(at);
    }
    return Seconds(start) / APPEND_SORT_PAIRS;
}

double TimeFindNext(CPyxwellDoc& doc) {
    const std::vector<int64_t> starts = RandomPositions(FINDS, 6);
    int64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const int64_t s : starts) {
        // Setting the page start directly makes each FindMark(POS_NEXT) search from a random
        // position.
        doc.m_nPageStart = s;
        int64_t target = 0;
        if (doc.FindMark(POS_NEXT, &target))
            sum += target;
    }
    const double seconds = Seconds(start);
    return sum == 42 ? 0 : seconds; // keeps the finds from being optimised away
}

double TimePageLoads(CPyxwellDoc& doc) {
    const std::vector<int64_t> targets = RandomPositions(PAGE_LOADS, 7);
    const auto start = std::chrono::steady_clock::now();
    for (const int64_t t : targets)
        doc.MoveTo(t, false);
    return Seconds(start);
}

int Measure(const std::string& dir) {
    std::printf("read_ordered=%.6f\n", TimeRead(dir + "/ordered.mrk"));
    std::printf("read_unordered=%.6f\n", TimeRead(dir + "/unordered.mrk"));
    std::printf("sort=%.6f\n", TimeSort());
    BenchView view;
    // The same measurements with 10,000,000 marks ("many") and with 1,000 ("few").
    for (const int64_t count : {MARK_COUNT, FEW_MARKS}) {
        CPyxwellDoc doc;
        doc.AddView(&view);
        Load(doc, dir, count);
        const char* suffix = count == MARK_COUNT ? "many" : "few";
        std::printf("set_%s=%.6f\n", suffix, TimeSetMarks(doc));
        // Only the large list is timed this way; on 1,000 marks it would say little.
        if (count == MARK_COUNT)
            std::printf("set_append_sort=%.6f\n", TimeSetAppendSort(doc.m_arMarks));
        std::printf("next_%s=%.6f\n", suffix, TimeFindNext(doc));
        std::printf("page_%s=%.6f\n", suffix, TimePageLoads(doc));
    }
    // The same page loads without any mark: the page's own cost.
    CPyxwellDoc doc;
    doc.AddView(&view);
    // Zero marks, so page_none is the baseline for page_many and page_few.
    Load(doc, dir, 0);
    std::printf("page_none=%.6f\n", TimePageLoads(doc));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 for a wrong argument count or an unknown command.
    if (argc != 3)
        return 2;
    const std::string command = argv[1];
    if (command == "prepare")
        return Prepare(argv[2]);
    if (command == "measure")
        return Measure(argv[2]);
    return 2;
}
