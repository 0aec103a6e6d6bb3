// The search in the open file, for benchmarks/find.sh:
//   find_bench PATH PATTERN [ignore]   finds every occurrence on the worker thread, as the
//                                      dialog does, and prints their number
#include "search/CFindInFile.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int main(int argc, char** argv) {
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
    CFindInFile find(size_t{1} << 24);
    find.Start(argv[1], pattern, st.st_size);
    find.Wait();
    if (find.Error() || find.Overflowed())
        return 1;
    std::printf("%zu\n", find.TakePositions().size());
    return 0;
}
