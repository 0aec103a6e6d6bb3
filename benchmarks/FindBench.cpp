// The search in the open file, for benchmarks/find.sh:
//   find_bench PATH PATTERN [ignore]     finds every occurrence on the worker thread, as the
//                                        dialog does, and prints their number
//   find_bench --memory LIMIT PATH PATTERN
//                                        the same with a mark limit of LIMIT positions; prints
//                                        the peak resident memory in KiB and whether the hits
//                                        overflowed the limit (1) or not (0)
#include "search/CFindInFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
    const bool memory = argc == 5 && std::strcmp(argv[1], "--memory") == 0;
    size_t limit = size_t{1} << 24;
    if (memory) {
        limit = std::strtoull(argv[2], nullptr, 10);
        argv += 2;
        argc -= 2;
    }
    if (argc < 3)
        return 2;
    const size_t length = std::strlen(argv[2]);
    if (length == 0 || length > static_cast<size_t>(CONTENT_PATTERN_MAX))
        return 2;
    ContentPattern pattern;
    std::memcpy(pattern.bytes.data(), argv[2], length);
    pattern.length = static_cast<int32_t>(length);
    pattern.exact = !(argc == 4 && std::strcmp(argv[3], "ignore") == 0);
    struct stat st {};
    if (::stat(argv[1], &st) != 0)
        return 1;
    CFindInFile find(limit);
    find.Start(argv[1], pattern, st.st_size);
    find.Wait();
    if (find.Error())
        return 1;
    if (memory) {
        const size_t count = find.TakePositions().size();
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld %d %zu\n", usage.ru_maxrss, find.Overflowed() ? 1 : 0, count);
        return 0;
    }
    if (find.Overflowed())
        return 1;
    std::printf("%zu\n", find.TakePositions().size());
    return 0;
}
