// The memory of a million typed bytes, each a step of its own, at random places of a large
// file: with the undo history, or as bare changes without it (the document's change store
// alone, the reference). Prints the growth of the peak resident size in MiB:
//   bench_undo undo|plain FILE [STEPS]
// With "undo" it then takes every step back and brings it again, and checks that the
// document ends as it was.
#include "doc/CPyxwellDoc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/resource.h>

namespace {

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "undo") != 0 && std::strcmp(argv[1], "plain") != 0)) {
        std::fprintf(stderr, "usage: %s undo|plain FILE [STEPS]\n", argv[0]);
        return 2;
    }
    const bool undo = std::strcmp(argv[1], "undo") == 0;
    const long steps = argc > 3 ? std::atol(argv[3]) : 1000000;
    CPyxwellDoc doc;
    if (!doc.OpenFile(argv[2]) || doc.m_nFileLength == 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int64_t> place(0, doc.m_nFileLength - 1);
    const double before = PeakMiB();
    for (long i = 0; i < steps; ++i) {
        const int64_t pos = place(random);
        const int value = static_cast<int>(i & 0xFF) ^ 0x5A;
        if (undo)
            doc.SetByte(pos, value);
        else
            doc.m_arChanges[pos] = value;
    }
    const double grown = PeakMiB() - before;
    if (undo) {
        const auto changes = doc.m_arChanges;
        while (doc.Undo() >= 0) {
        }
        if (doc.HasChanges() || doc.IsModified()) {
            std::fprintf(stderr, "changes left after taking back every step\n");
            return 1;
        }
        while (doc.Redo() >= 0) {
        }
        if (doc.m_arChanges != changes) {
            std::fprintf(stderr, "the steps brought again differ\n");
            return 1;
        }
    }
    std::printf("%.1f\n", grown);
    return 0;
}
