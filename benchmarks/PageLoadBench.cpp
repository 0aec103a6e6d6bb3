// Times page loads (a move to a new page, which prepares the page with its changes and marks)
// on a bare document and on one with many marks and changes:
//   bench_pageload DATA_BARE DATA_FULL MARKS CHANGES
// The two files must have the same length. Both documents load the same positions, taking
// turns in small batches so that other work on the machine weighs on both alike; the time is
// the thread's processor time. Prints the seconds of the full document, then of the bare
// one, each the best of several rounds.
#include "doc/CPyxwellDoc.h"
#include "doc/IDocView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr uint32_t PAGE_BYTES = 4096;
constexpr int LOADS = 50000;
constexpr int BATCH = 500;
constexpr int ROUNDS = 3;

class BenchView : public IDocView {
public:
    uint32_t GetPageBytes() const override { return PAGE_BYTES; }
    void OnInitialUpdate() override {}
    void OnUpdate(int, void*) override {}
};

double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double TimeLoads(CPyxwellDoc& doc, const std::vector<int64_t>& positions, size_t first) {
    const size_t end = std::min(positions.size(), first + BATCH);
    const double start = ThreadSeconds();
    for (size_t i = first; i < end; ++i)
        doc.MoveTo(positions[i], true);
    return ThreadSeconds() - start;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATA_BARE DATA_FULL MARKS CHANGES\n", argv[0]);
        return 2;
    }
    const int64_t marks = std::atoll(argv[3]);
    const int64_t changes = std::atoll(argv[4]);
    BenchView view;
    CPyxwellDoc bare;
    CPyxwellDoc full;
    bare.AddView(&view);
    full.AddView(&view);
    if (!bare.OpenFile(argv[1]) || !full.OpenFile(argv[2]) ||
        bare.m_nFileLength != full.m_nFileLength || marks <= 0 || changes <= 0) {
        std::fprintf(stderr, "cannot open the data files\n");
        return 1;
    }
    const int64_t length = full.m_nFileLength;
    std::mt19937_64 random(12345);
    for (int64_t i = 0; i < marks; ++i)
        full.SetMark(i * (length / marks) + static_cast<int64_t>(random() % 64), true);
    for (int64_t i = 0; i < changes; ++i)
        full.SetByte(i * (length / changes) + static_cast<int64_t>(random() % 64), 0xAA);

    std::vector<int64_t> positions(LOADS);
    for (int64_t& pos : positions)
        pos = static_cast<int64_t>(random() % static_cast<uint64_t>(length - PAGE_BYTES));

    double bestFull = 1e9;
    double bestBare = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
        double sumBare = 0;
        double sumFull = 0;
        for (size_t first = 0; first < positions.size(); first += BATCH) {
            sumBare += TimeLoads(bare, positions, first);
            sumFull += TimeLoads(full, positions, first);
        }
        bestBare = std::min(bestBare, sumBare);
        bestFull = std::min(bestFull, sumFull);
    }
    std::printf("%.4f %.4f\n", bestFull, bestBare);
    return 0;
}
