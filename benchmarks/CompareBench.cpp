// The comparison of two files as "Vergleichen mit ..." makes it:
//   compare_bench compare A B   prints the runs, the differing bytes and the peak memory (KiB)
#include "compare/CFileCompare.h"
#include "platform/CFileError.h"
#include "doc/CMarkCollector.h"
#include "platform/CPosixFile.h"
#include "task/CTaskOf.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv) {
    // Exits 2 unless there are exactly three arguments and the first is "compare".
    if (argc != 4 || std::strcmp(argv[1], "compare") != 0) {
        std::fprintf(stderr, "usage: %s compare A B\n", argv[0]);
        return 2;
    }
    try {
        CPosixFile a;
        CPosixFile b;
        a.OpenData(argv[2], false);
        b.OpenData(argv[3], false);
        CFileCompare compare(CMarkCollector::DefaultLimit());
        CTaskOf<ETaskOutcome> task;
        // The lambda captures a, b and compare by reference, so they must outlive the task; Take()
        // below hands back its outcome.
        task.Start("pyx-compare", [&](CTaskContext& context) {
            return compare.Compare(a, a.Length(), {}, b, b.Length(), context);
        });
        // Any outcome other than Done counts as a failure and exits 1, with nothing printed to
        // stdout.
        if (task.Take() != ETaskOutcome::Done) {
            std::fprintf(stderr, "the comparison did not come through\n");
            return 1;
        }
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        // Prints one line: runs, differing bytes, peak memory.
        std::printf("%lld %lld %ld\n", static_cast<long long>(compare.Runs()),
                    static_cast<long long>(compare.DifferentBytes()), usage.ru_maxrss);
    } catch (const CFileError& error) {
        // File errors from opening either file or from the comparison are reported here and give
        // exit code 1.
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        return 1;
    }
    return 0;
}
