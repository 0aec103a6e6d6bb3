// The search engine on real data, for benchmarks/scan.sh and walk.sh:
//   search_bench text PATH SIZE PATTERN...   random-ish text with each pattern planted 5 times
//   search_bench fill PATH SIZE BYTE         SIZE copies of one byte
//                                            (both written as a program writes its output:
//                                            a page at a time, through the stream's buffer, so
//                                            that the page cache holds the file in small pages)
//   search_bench evict PATH                  writes the file out and drops it from the page
//                                            cache
//   search_bench pages PATH                  prints the share of the file's cached pages that
//                                            sit in large folios (root only)
//   search_bench scan PATH PATTERN [ignore] [read|map] [single]
//                                            prints the number of occurrences; reading or
//                                            mapping as measured, or always as told; on every
//                                            core, or on one thread
//   search_bench walk DIR PATTERN            prints the number of files reported and their
//                                            total size
//   search_bench tree DIR N TEXT             N files of 1 to 8 KiB of text in folders of 1000,
//                                            TEXT planted in every tenth
#include "search/CContentScanner.h"
#include "search/CPositionCounter.h"
#include "search/CSplitScan.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class CCounter : public CSuchen {
public:
    void OnFileFound(const FoundFile& entry, void*) override {
        ++m_nFound;
        m_nBytes += entry.size;
    }
    int64_t m_nFound = 0;
    int64_t m_nBytes = 0;
};

// Writes through the stream's buffer, a piece at a time, as a program writing lines does: the
// kernel then gets one page per write and caches the file in small pages.
bool WriteOut(FILE* out, const char* data, size_t n) {
    constexpr size_t PIECE = 512;
    for (size_t at = 0; at < n; at += PIECE) {
        const size_t take = std::min(PIECE, n - at);
        if (std::fwrite(data + at, 1, take, out) != take)
            return false;
    }
    return true;
}

uint64_t Next(uint64_t& s) {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1DULL;
}

// Words of lower-case letters with a few capitals, commas and full stops, in lines of about
// 70 characters: no digits and no "#", so planted patterns that hold one occur only there.
int WriteText(const char* path, int64_t size, char** patterns, int nPatterns) {
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return 1;
    std::vector<char> chunk(1 << 20);
    uint64_t seed = 0x9E3779B97F4A7C15ULL;
    int64_t written = 0;
    int column = 0;
    int64_t nPlanted = 0;
    const int64_t plantEvery = size / (5 * std::max(nPatterns, 1) + 1);
    while (written < size) {
        size_t n = 0;
        while (n < chunk.size()) {
            const uint64_t r = Next(seed);
            if (nPatterns > 0 && nPlanted < 5 * nPatterns &&
                written + static_cast<int64_t>(n) >= (nPlanted + 1) * plantEvery) {
                const char* p = patterns[nPlanted % nPatterns];
                const size_t len = std::strlen(p);
                if (n + len + 2 > chunk.size())
                    break;
                chunk[n++] = '\n';
                std::memcpy(chunk.data() + n, p, len);
                n += len;
                chunk[n++] = '\n';
                ++nPlanted;
                continue;
            }
            const int wordLength = 1 + static_cast<int>(r % 9);
            if (n + static_cast<size_t>(wordLength) + 2 > chunk.size())
                break;
            for (int i = 0; i < wordLength; ++i)
                chunk[n++] = static_cast<char>('a' + (r >> (8 + 5 * i)) % 26);
            if ((r >> 58) == 0)
                chunk[n - static_cast<size_t>(wordLength)] -= 'a' - 'A';
            column += wordLength + 1;
            if (column > 70) {
                chunk[n++] = (r >> 60) < 4 ? '.' : ',';
                chunk[n++] = '\n';
                column = 0;
            } else {
                chunk[n++] = ' ';
            }
        }
        const size_t take =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size - written));
        if (!WriteOut(out, chunk.data(), take))
            return 1;
        written += static_cast<int64_t>(take);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int WriteFill(const char* path, int64_t size, int byte) {
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return 1;
    const std::vector<char> chunk(1 << 20, static_cast<char>(byte));
    for (int64_t written = 0; written < size;) {
        const size_t take = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(chunk.size()), size - written));
        if (!WriteOut(out, chunk.data(), take))
            return 1;
        written += static_cast<int64_t>(take);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int Evict(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    const bool ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok ? 0 : 1;
}

// Maps the file without reading anything new and looks up each cached page's folio in
// /proc/kpageflags.
int Pages(const char* path) {
    constexpr uint64_t COMPOUND = (uint64_t{1} << 15) | (uint64_t{1} << 16);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const int flags = ::open("/proc/kpageflags", O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || pagemap < 0 || flags < 0 || ::fstat(fd, &st) != 0) {
        std::printf("unknown\n");
        return 0;
    }
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t span = int64_t{64} << 20;
    int64_t cached = 0;
    int64_t large = 0;
    std::vector<unsigned char> resident(static_cast<size_t>(span / page));
    for (int64_t off = 0; off < st.st_size; off += span) {
        const auto n = static_cast<size_t>(std::min(span, st.st_size - off));
        auto* p = static_cast<unsigned char*>(::mmap(nullptr, n, PROT_READ, MAP_SHARED, fd, off));
        if (p == MAP_FAILED || ::mincore(p, n, resident.data()) != 0)
            return 1;
        for (size_t i = 0; i < n; i += static_cast<size_t>(page)) {
            if ((resident[i / static_cast<size_t>(page)] & 1) == 0)
                continue;
            const volatile unsigned char touch = p[i];
            (void)touch;
            uint64_t entry = 0;
            uint64_t bits = 0;
            const auto at = static_cast<off_t>(reinterpret_cast<uintptr_t>(p + i) /
                                               static_cast<uintptr_t>(page) * 8);
            if (::pread(pagemap, &entry, 8, at) != 8 ||
                ::pread(flags, &bits, 8,
                        static_cast<off_t>((entry & ((uint64_t{1} << 55) - 1)) * 8)) != 8)
                continue;
            ++cached;
            if ((bits & COMPOUND) != 0)
                ++large;
        }
        ::munmap(p, n);
    }
    std::printf("%.0f %% of %lld cached pages in large folios\n",
                cached > 0 ? 100.0 * static_cast<double>(large) / static_cast<double>(cached) : 0.0,
                static_cast<long long>(cached));
    return 0;
}

int WriteTree(const std::string& dir, int64_t count, const char* text) {
    uint64_t seed = 0x2545F4914F6CDD1DULL;
    std::string content;
    for (int64_t i = 0; i < count; ++i) {
        const std::string folder = dir + "/d" + std::to_string(i / 1000);
        if (i % 1000 == 0 && ::mkdir(folder.c_str(), 0755) != 0)
            return 1;
        const size_t size = 1024 + static_cast<size_t>(Next(seed) % (7 * 1024 + 1));
        content.clear();
        while (content.size() < size) {
            const uint64_t r = Next(seed);
            const int wordLength = 1 + static_cast<int>(r % 9);
            for (int k = 0; k < wordLength; ++k)
                content.push_back(static_cast<char>('a' + (r >> (8 + 5 * k)) % 26));
            content.push_back((r >> 58) == 0 ? '\n' : ' ');
        }
        content.resize(size);
        if (i % 10 == 0)
            content.replace(size / 2, std::strlen(text), text);
        const std::string path = folder + "/f" + std::to_string(i) + ".txt";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr || std::fwrite(content.data(), 1, size, out) != size ||
            std::fclose(out) != 0)
            return 1;
    }
    return 0;
}

int Scan(const char* path, const char* text, bool bIgnoreCase, CReadingWay::Policy policy,
         unsigned nWorkers) {
    ContentPattern pattern;
    pattern.length = static_cast<int32_t>(std::min<size_t>(std::strlen(text), CONTENT_PATTERN_MAX));
    std::memcpy(pattern.bytes.data(), text, static_cast<size_t>(pattern.length));
    pattern.exact = !bIgnoreCase;
    std::atomic<int> state{SEARCH_RUNNING};
    CPositionCounter counter;
    std::optional<CFileError> error;
    if (!CSplitScan::Scan(CContentScanner(pattern, policy), AT_FDCWD, {}, path, state, counter,
                          error, nWorkers)) {
        std::fprintf(stderr, "%s\n", error->Text().c_str());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(counter.Count()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "text" && argc >= 4)
        return WriteText(argv[2], std::atoll(argv[3]), argv + 4, argc - 4);
    if (command == "fill" && argc == 5)
        return WriteFill(argv[2], std::atoll(argv[3]), argv[4][0]);
    if (command == "scan" && argc >= 4 && argc <= 7) {
        bool bIgnoreCase = false;
        unsigned nWorkers = CSplitScan::DefaultWorkers();
        CReadingWay::Policy policy = CReadingWay::Policy::Choose;
        for (int i = 4; i < argc; ++i) {
            if (std::strcmp(argv[i], "ignore") == 0)
                bIgnoreCase = true;
            else if (std::strcmp(argv[i], "read") == 0)
                policy = CReadingWay::Policy::Read;
            else if (std::strcmp(argv[i], "map") == 0)
                policy = CReadingWay::Policy::Map;
            else if (std::strcmp(argv[i], "single") == 0)
                nWorkers = 1;
        }
        return Scan(argv[2], argv[3], bIgnoreCase, policy, nWorkers);
    }
    if (command == "walk" && argc == 4) {
        CCounter walk;
        walk.m_patterns.push_back(argv[3]);
        walk.SearchDirectory(argv[2], true, nullptr);
        std::printf("%lld %lld\n", static_cast<long long>(walk.m_nFound),
                    static_cast<long long>(walk.m_nBytes));
        return 0;
    }
    if (command == "evict" && argc >= 3) {
        for (int i = 2; i < argc; ++i)
            if (Evict(argv[i]) != 0)
                return 1;
        return 0;
    }
    if (command == "pages" && argc == 3)
        return Pages(argv[2]);
    if (command == "tree" && argc == 5)
        return WriteTree(argv[2], std::atoll(argv[3]), argv[4]);
    std::fprintf(stderr, "usage: search_bench text|fill|evict|pages|scan|walk|tree ...\n");
    return 2;
}
