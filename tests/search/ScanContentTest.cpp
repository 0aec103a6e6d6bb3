#include "platform/CPosixFile.h"
#include "search/CPositionCounter.h"
#include "search/CPositionList.h"
#include "search/CSuchen.h"
#include "search/SearchState.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <random>
#include <string>
#include <vector>

namespace {

ContentPattern MakePattern(const std::vector<unsigned char>& bytes, bool bExact) {
    ContentPattern p;
    std::copy(bytes.begin(), bytes.end(), p.bytes.begin());
    p.length = static_cast<int32_t>(bytes.size());
    p.exact = bExact;
    return p;
}

ContentPattern MakePattern(const std::string& text, bool bExact) {
    return MakePattern(std::vector<unsigned char>(text.begin(), text.end()), bExact);
}

unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
}

// The scan in its plainest form: blocks of 100000 bytes, every offset compared in turn, each
// next block starting length + 1 bytes before the end of the previous one, and a position kept
// only beyond the last one kept.
bool ReferenceScan(const std::string& path, const ContentPattern& pattern,
                   const std::atomic<int>& state, IPositionSink& sink) {
    const int64_t length = pattern.length;
    if (length == 0)
        return true;
    CPosixFile file;
    file.OpenRead(path);
    std::vector<unsigned char> block(100000);
    int64_t last = -1;
    int64_t pos = 0;
    while (state.load() != SEARCH_STOPPING) {
        const int64_t start = pos;
        const auto n = static_cast<int64_t>(file.Read(block.data(), block.size()));
        if (n == 0)
            break;
        for (int64_t i = 0; i <= n - length; ++i) {
            bool bEqual = true;
            for (int64_t j = 0; j < length && bEqual; ++j) {
                const unsigned char a = block[static_cast<size_t>(i + j)];
                const unsigned char b = pattern.bytes[static_cast<size_t>(j)];
                bEqual = pattern.exact ? a == b : Fold(a) == Fold(b);
            }
            if (bEqual && start + i > last) {
                last = start + i;
                sink.Append(sink.NeedsPositions() ? &last : nullptr, 1);
            }
        }
        if (n < 100000)
            break;
        pos = start + n - (length + 1);
        file.Seek(pos);
    }
    return true;
}

struct ScanResult {
    bool bOk = false;
    std::vector<int64_t> positions;
    int64_t nCount = 0;
    std::optional<CFileError> error;
};

// Scans with a position list and with a counter; both must agree.
ScanResult Scan(const std::string& path, const ContentPattern& pattern,
                int nState = SEARCH_RUNNING) {
    ScanResult r;
    std::atomic<int> state{nState};
    CPositionList list(r.positions);
    r.bOk = CSuchen::ScanContent(path, pattern, state, list, r.error);
    CPositionCounter counter;
    std::optional<CFileError> error;
    EXPECT_EQ(CSuchen::ScanContent(path, pattern, state, counter, error), r.bOk);
    r.nCount = counter.Count();
    EXPECT_EQ(r.nCount, static_cast<int64_t>(r.positions.size()));
    return r;
}

std::vector<int64_t> Range(int64_t from, int64_t to) {
    std::vector<int64_t> v;
    for (int64_t i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

TEST(ScanContent, FindsEveryOccurrenceAcrossBlockBoundaries) {
    TempDir tmp;
    std::vector<unsigned char> twoBoundaries(250000, 0);
    for (const size_t at : {99999U, 199996U}) {
        twoBoundaries[at] = 'A';
        twoBoundaries[at + 1] = 'B';
    }
    struct Case {
        std::string name;
        std::vector<unsigned char> content;
        ContentPattern pattern;
        std::vector<int64_t> positions;
    };
    const std::vector<Case> cases = {
        {"boundaries", twoBoundaries, MakePattern("AB", true), {99999, 199996}},
        {"oneblock", std::vector<unsigned char>(100000, 'A'), MakePattern("AA", true),
         Range(0, 99999)},
        {"overlap", {'A', 'A', 'A', 'A'}, MakePattern("AA", true), {0, 1, 2}},
        {"short", {'a', 'b'}, MakePattern("abc", true), {}},
        {"empty", {}, MakePattern("a", false), {}},
        {"hallo",
         {'H', 'A', 'L', 'L', 'O', ' ', 'H', 'a', 'l', 'l', 'o', ' ', 'h', 'a', 'l', 'l', 'o'},
         MakePattern("hallo", false),
         {0, 6, 12}},
        {"halloexact",
         {'H', 'A', 'L', 'L', 'O', ' ', 'H', 'a', 'l', 'l', 'o', ' ', 'h', 'a', 'l', 'l', 'o'},
         MakePattern("hallo", true),
         {12}},
        // Only ASCII letters ignore case: a Latin-1 umlaut and "@" against "`" must be equal.
        {"umlaut",
         {0xC4, 0xE4, '`', '@'},
         MakePattern(std::vector<unsigned char>{0xE4}, false),
         {1}},
        {"at", {0xC4, 0xE4, '`', '@'}, MakePattern("@", false), {3}},
    };
    for (const Case& c : cases) {
        const ScanResult r = Scan(tmp.Write(c.name, c.content), c.pattern);
        EXPECT_TRUE(r.bOk) << c.name;
        EXPECT_EQ(r.positions, c.positions) << c.name;
    }
}

TEST(ScanContent, RecordsPositionsBeyondFourGiB) {
    TempDir tmp;
    constexpr int64_t AT = (int64_t{1} << 32) + 12345;
    const std::string path = tmp.Sparse("big", AT + 1000, AT, {'X', 'Y', 'Z'});
    std::atomic<int> state{SEARCH_RUNNING};
    std::vector<int64_t> positions;
    CPositionList list(positions);
    std::optional<CFileError> error;
    EXPECT_TRUE(CSuchen::ScanContent(path, MakePattern("xyz", false), state, list, error));
    EXPECT_EQ(positions, std::vector<int64_t>{AT});
}

TEST(ScanContent, WithoutPatternOpensNothing) {
    const ScanResult r = Scan("/nonexistent/file", ContentPattern{});
    EXPECT_TRUE(r.bOk);
    EXPECT_TRUE(r.positions.empty());
    EXPECT_FALSE(r.error);
}

TEST(ScanContent, ReportsFileErrorsWithCauseAndPath) {
    TempDir tmp;
    // /proc/self/mem opens but cannot be read at offset 0.
    const struct {
        std::string path;
        FileCause cause;
    } cases[] = {
        {tmp.File("missing"), FileCause::fileNotFound},
        {tmp.Path(), FileCause::accessDenied},
        {"/proc/self/mem", FileCause::hardIO},
    };
    auto openFiles = [] {
        int n = 0;
        DIR* dir = ::opendir("/proc/self/fd");
        while (::readdir(dir) != nullptr)
            ++n;
        ::closedir(dir);
        return n;
    };
    const int nOpen = openFiles();
    for (const auto& c : cases) {
        const ScanResult r = Scan(c.path, MakePattern("x", true));
        EXPECT_FALSE(r.bOk) << c.path;
        ASSERT_TRUE(r.error) << c.path;
        EXPECT_EQ(r.error->Cause(), c.cause) << c.path;
        EXPECT_EQ(r.error->Path(), c.path);
    }
    EXPECT_EQ(openFiles(), nOpen);
}

TEST(ScanContent, ScansTheFileThatTheProgramHoldsOpen) {
    TempDir tmp;
    const std::string path = tmp.Write("held", "abcabc");
    CPosixFile held;
    held.OpenData(path);
    const ScanResult r = Scan(path, MakePattern("bc", true));
    EXPECT_TRUE(r.bOk);
    EXPECT_EQ(r.positions, (std::vector<int64_t>{1, 4}));
}

// Asks for a stop as soon as it receives positions, as the dialog's "Abbrechen" might.
class CStoppingSink : public IPositionSink {
public:
    CStoppingSink(std::atomic<int>& state, bool bPositions)
        : m_state(state), m_bPositions(bPositions) {}
    [[nodiscard]] bool NeedsPositions() const override { return m_bPositions; }
    void Append(const int64_t* pPositions, size_t nCount) override {
        m_nCount += static_cast<int64_t>(nCount);
        if (pPositions != nullptr)
            m_positions.insert(m_positions.end(), pPositions, pPositions + nCount);
        m_state = SEARCH_STOPPING;
    }
    std::atomic<int>& m_state;
    bool m_bPositions;
    int64_t m_nCount = 0;
    std::vector<int64_t> m_positions;
};

TEST(ScanContent, StopsAtTheNextBlockAndKeepsWhatItFound) {
    TempDir tmp;
    std::vector<unsigned char> content(350000, 'A');
    content[5] = 'B';
    const std::string path = tmp.Write("a", content);
    const ContentPattern pattern = MakePattern("aa", false);

    EXPECT_TRUE(Scan(path, pattern, SEARCH_STOPPING).positions.empty());
    for (const bool bPositions : {true, false}) {
        std::atomic<int> state{SEARCH_RUNNING};
        CStoppingSink sink(state, bPositions);
        std::optional<CFileError> error;
        EXPECT_TRUE(CSuchen::ScanContent(path, pattern, state, sink, error));
        std::atomic<int> refState{SEARCH_RUNNING};
        CStoppingSink ref(refState, bPositions);
        ReferenceScan(path, pattern, refState, ref);
        EXPECT_EQ(ref.m_nCount, 99997);
        EXPECT_EQ(sink.m_nCount, ref.m_nCount);
        EXPECT_EQ(sink.m_positions, ref.m_positions);
    }
}

// Random contents from a small alphabet in which case and the 0x20 bit matter, random patterns
// of 1 to 128 bytes planted across block boundaries and in overlapping runs: every result
// must equal the plain block scan's.
TEST(ScanContent, EqualsThePlainBlockScan) {
    TempDir tmp;
    std::mt19937_64 rng(20240611);
    const unsigned char alphabet[] = {'a', 'A', 'b', 'B',  'z',  'Z', '@',
                                      '`', '[', '{', 0x00, 0xE4, 0xC4};
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto randomCase = [&](unsigned char c) {
        const bool bLetter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        return bLetter && pick(2) == 0 ? static_cast<unsigned char>(c ^ 0x20) : c;
    };
    for (int round = 0; round < 160; ++round) {
        const size_t nLength = round % 4 == 0 ? 1 + pick(4) : 1 + pick(128);
        const bool bExact = pick(2) == 0;
        const size_t nAlphabet = 2 + pick(sizeof alphabet - 1);
        std::vector<unsigned char> pattern(nLength);
        for (auto& b : pattern)
            b = alphabet[pick(nAlphabet)];
        const size_t nSize = round % 40 == 0 ? 1000000 + pick(600000) : pick(420000);
        std::vector<unsigned char> data(nSize);
        for (auto& b : data)
            b = alphabet[pick(nAlphabet)];
        auto plant = [&](int64_t at) {
            for (size_t j = 0; j < nLength && at >= 0 &&
                               at + static_cast<int64_t>(j) < static_cast<int64_t>(nSize);
                 ++j)
                data[static_cast<size_t>(at) + j] = bExact ? pattern[j] : randomCase(pattern[j]);
        };
        // Around the ends of the first blocks, where the overlap decides.
        const int64_t step = 100000 - static_cast<int64_t>(nLength) - 1;
        for (int64_t k = 0; k < 5; ++k)
            plant(k * step + 100000 - static_cast<int64_t>(nLength) - 2 +
                  static_cast<int64_t>(pick(nLength + 4)));
        for (int i = 0; i < 20; ++i)
            plant(static_cast<int64_t>(pick(nSize + 1)));
        // An overlapping run: the pattern again and again at a shift of its period or less.
        const int64_t shift = 1 + static_cast<int64_t>(pick(nLength));
        const int64_t runAt = static_cast<int64_t>(pick(nSize + 1));
        for (int i = 0; i < 8; ++i)
            plant(runAt + i * shift);

        const std::string path = tmp.Write("r" + std::to_string(round), data);
        const ContentPattern cp = MakePattern(pattern, bExact);
        std::atomic<int> state{SEARCH_RUNNING};
        std::vector<int64_t> expected;
        CPositionList ref(expected);
        ASSERT_TRUE(ReferenceScan(path, cp, state, ref));
        const ScanResult r = Scan(path, cp);
        ASSERT_TRUE(r.bOk);
        ASSERT_EQ(r.positions, expected) << "round " << round << ", length " << nLength
                                         << (bExact ? ", exact" : ", case ignored");
        ::unlink(path.c_str());
    }
}

} // namespace
