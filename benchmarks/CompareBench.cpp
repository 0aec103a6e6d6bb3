// The comparison of two files as "Vergleichen mit ..." makes it, and a helper for the page cache:
//   compare_bench compare A B   prints the runs, the differing bytes and the peak memory (KiB)
//   compare_bench evict FILE... drops the files' clean pages from the page cache
#include "compare/CFileCompare.h"
#include "doc/CCopyProgress.h"
#include "platform/CFileError.h"
#include "platform/CPosixFile.h"
#include "search/CMarkCollector.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "evict") == 0) {
        for (int i = 2; i < argc; ++i) {
            const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fdatasync(fd) != 0 ||
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
                std::perror(argv[i]);
                return 1;
            }
            ::close(fd);
        }
        return 0;
    }
    if (argc != 4 || std::strcmp(argv[1], "compare") != 0) {
        std::fprintf(stderr, "usage: %s compare A B | evict FILE...\n", argv[0]);
        return 2;
    }
    try {
        CPosixFile a;
        CPosixFile b;
        a.OpenData(argv[2], false);
        b.OpenData(argv[3], false);
        CFileCompare compare(CMarkCollector::DefaultLimit());
        CCopyProgress progress;
        if (compare.Compare(a, a.Length(), {}, b, b.Length(), progress) !=
            CFileCompare::EResult::Done) {
            std::fprintf(stderr, "the comparison did not come through\n");
            return 1;
        }
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld %lld %ld\n", static_cast<long long>(compare.Runs()),
                    static_cast<long long>(compare.DifferentBytes()), usage.ru_maxrss);
    } catch (const CFileError& error) {
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        return 1;
    }
    return 0;
}
