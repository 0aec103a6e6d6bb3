// The search engine on real data, for benchmarks/scan.sh and walk.sh:
//   search_bench text PATH SIZE PATTERN...   random-ish text with each pattern planted 5 times
//   search_bench fill PATH SIZE BYTE         SIZE copies of one byte
//   search_bench scan PATH PATTERN [ignore]  prints the number of occurrences
//   search_bench walk DIR PATTERN            prints the number of files reported and their
//                                            total size
//   search_bench tree DIR N TEXT             N files of 1 to 8 KiB of text in folders of 1000,
//                                            TEXT planted in every tenth
#include "search/CPositionCounter.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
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
        if (std::fwrite(chunk.data(), 1, take, out) != take)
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
        if (std::fwrite(chunk.data(), 1, take, out) != take)
            return 1;
        written += static_cast<int64_t>(take);
    }
    return std::fclose(out) == 0 ? 0 : 1;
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

int Scan(const char* path, const char* text, bool bIgnoreCase) {
    ContentPattern pattern;
    pattern.length = static_cast<int32_t>(std::min<size_t>(std::strlen(text), CONTENT_PATTERN_MAX));
    std::memcpy(pattern.bytes.data(), text, static_cast<size_t>(pattern.length));
    pattern.exact = !bIgnoreCase;
    std::atomic<int> state{SEARCH_RUNNING};
    CPositionCounter counter;
    std::optional<CFileError> error;
    if (!CSuchen::ScanContent(path, pattern, state, counter, error)) {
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
    if (command == "scan" && (argc == 4 || argc == 5))
        return Scan(argv[2], argv[3], argc == 5 && std::strcmp(argv[4], "ignore") == 0);
    if (command == "walk" && argc == 4) {
        CCounter walk;
        walk.m_patterns.push_back(argv[3]);
        walk.SearchDirectory(argv[2], true, nullptr);
        std::printf("%lld %lld\n", static_cast<long long>(walk.m_nFound),
                    static_cast<long long>(walk.m_nBytes));
        return 0;
    }
    if (command == "tree" && argc == 5)
        return WriteTree(argv[2], std::atoll(argv[3]), argv[4]);
    std::fprintf(stderr, "usage: search_bench text|fill|scan|walk|tree ...\n");
    return 2;
}
