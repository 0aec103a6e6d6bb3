#include "platform/CPosixFile.h"
#include "search/CContentScanner.h"
#include "search/CMappedWindow.h"
#include "search/CPositionCounter.h"
#include "search/CPositionList.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pthread.h>
#include <map>
#include <unistd.h>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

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
    std::vector<unsigned char> want(pattern.bytes.begin(), pattern.bytes.begin() + length);
    if (!pattern.exact)
        std::transform(want.begin(), want.end(), want.begin(), Fold);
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
        const unsigned char* data = block.data();
        for (int64_t i = 0; i <= n - length; ++i) {
            int64_t j = 0;
            while (j < length && (pattern.exact ? data[i + j] : Fold(data[i + j])) ==
                                     want[static_cast<size_t>(j)])
                ++j;
            if (j == length && start + i > last) {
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

// The scan with its way of reading fixed, or chosen with `clock`.
bool ScanReading(CReadingWay::Policy policy, const std::string& path, const ContentPattern& pattern,
                 const std::atomic<int>& state, IPositionSink& sink,
                 std::optional<CFileError>& error, CReadingWay::ClockFn clock = {}) {
    return CContentScanner(pattern, policy, std::move(clock))
        .Scan(AT_FDCWD, {}, path.c_str(), state, sink, error);
}

// A clock that says whatever it likes: the choice of the way then flips at random between
// reading and mapping, at every kind of place in a file.
CReadingWay::ClockFn RandomClock(uint64_t seed) {
    return [seed, time = int64_t{0}]() mutable {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        time += static_cast<int64_t>(seed >> 40);
        return time;
    };
}

const char* PolicyName(CReadingWay::Policy policy) {
    switch (policy) {
    case CReadingWay::Policy::Read:
        return "read";
    case CReadingWay::Policy::Map:
        return "mapped";
    case CReadingWay::Policy::Choose:
        break;
    }
    return "chosen";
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
        {"boundaries", twoBoundaries, PatternOf("AB", true), {99999, 199996}},
        {"oneblock", std::vector<unsigned char>(100000, 'A'), PatternOf("AA", true),
         Range(0, 99999)},
        {"overlap", {'A', 'A', 'A', 'A'}, PatternOf("AA", true), {0, 1, 2}},
        {"short", {'a', 'b'}, PatternOf("abc", true), {}},
        {"empty", {}, PatternOf("a", false), {}},
        {"hallo",
         {'H', 'A', 'L', 'L', 'O', ' ', 'H', 'a', 'l', 'l', 'o', ' ', 'h', 'a', 'l', 'l', 'o'},
         PatternOf("hallo", false),
         {0, 6, 12}},
        {"halloexact",
         {'H', 'A', 'L', 'L', 'O', ' ', 'H', 'a', 'l', 'l', 'o', ' ', 'h', 'a', 'l', 'l', 'o'},
         PatternOf("hallo", true),
         {12}},
        // Only ASCII letters ignore case: a Latin-1 umlaut and "@" against "`" must be equal.
        {"umlaut", {0xC4, 0xE4, '`', '@'}, PatternOf(std::vector<unsigned char>{0xE4}, false), {1}},
        {"at", {0xC4, 0xE4, '`', '@'}, PatternOf("@", false), {3}},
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
    EXPECT_TRUE(CSuchen::ScanContent(path, PatternOf("xyz", false), state, list, error));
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
    // /proc/self/mem opens but cannot be read at offset 0; a character device could read for
    // ever.
    const struct {
        std::string path;
        FileCause cause;
    } cases[] = {
        {tmp.File("missing"), FileCause::fileNotFound},
        {tmp.Path(), FileCause::accessDenied},
        {"/dev/zero", FileCause::accessDenied},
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
        const ScanResult r = Scan(c.path, PatternOf("x", true));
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
    const ScanResult r = Scan(path, PatternOf("bc", true));
    EXPECT_TRUE(r.bOk);
    EXPECT_EQ(r.positions, (std::vector<int64_t>{1, 4}));
}

// Asks for a stop as soon as it receives positions: through the state word, as the dialog's
// "Abbrechen" might, or by answering stop itself, as a sink that has had enough does.
class CStoppingSink : public IPositionSink {
public:
    CStoppingSink(std::atomic<int>& state, bool bPositions, bool bAnswers = false)
        : m_state(state), m_bPositions(bPositions), m_bAnswers(bAnswers) {}
    [[nodiscard]] bool NeedsPositions() const override { return m_bPositions; }
    void Append(const int64_t* pPositions, size_t nCount) override {
        m_nCount += static_cast<int64_t>(nCount);
        if (pPositions != nullptr)
            m_positions.insert(m_positions.end(), pPositions, pPositions + nCount);
        if (m_bAnswers)
            m_bStopped = true;
        else
            m_state = SEARCH_STOPPING;
    }
    [[nodiscard]] bool Stopped() const override { return m_bStopped; }
    std::atomic<int>& m_state;
    bool m_bPositions;
    bool m_bAnswers;
    bool m_bStopped = false;
    int64_t m_nCount = 0;
    std::vector<int64_t> m_positions;
};

TEST(ScanContent, StopsAtTheNextBlockAndKeepsWhatItFound) {
    TempDir tmp;
    std::vector<unsigned char> content(350000, 'A');
    content[5] = 'B';
    const std::string path = tmp.Write("a", content);
    const ContentPattern pattern = PatternOf("aa", false);

    EXPECT_TRUE(Scan(path, pattern, SEARCH_STOPPING).positions.empty());
    for (const bool bPositions : {true, false}) {
        for (const bool bAnswers : {false, true}) {
            std::atomic<int> state{SEARCH_RUNNING};
            CStoppingSink sink(state, bPositions, bAnswers);
            std::optional<CFileError> error;
            EXPECT_TRUE(CSuchen::ScanContent(path, pattern, state, sink, error));
            std::atomic<int> refState{SEARCH_RUNNING};
            CStoppingSink ref(refState, bPositions);
            ReferenceScan(path, pattern, refState, ref);
            EXPECT_EQ(ref.m_nCount, 99997);
            EXPECT_EQ(sink.m_nCount, ref.m_nCount) << bAnswers;
            EXPECT_EQ(sink.m_positions, ref.m_positions) << bAnswers;
            EXPECT_EQ(state.load(), bAnswers ? SEARCH_RUNNING : SEARCH_STOPPING);
        }
    }
}

// Random contents from a small alphabet in which case and the 0x20 bit matter, random patterns
// of 1 to 128 bytes planted across block boundaries and in overlapping runs: every result
// must equal the plain block scan's.
class ScanRandomTest : public ::testing::Test {
protected:
    size_t Pick(size_t n) { return static_cast<size_t>(m_rng() % n); }
    unsigned char RandomByte() { return ALPHABET[Pick(m_nAlphabet)]; }
    std::vector<unsigned char> RandomPattern() {
        std::vector<unsigned char> pattern(Pick(4) == 0 ? 1 + Pick(4) : 1 + Pick(128));
        for (auto& b : pattern)
            b = RandomByte();
        return pattern;
    }
    // The pattern at `at`, with the case of its letters changed at random unless exact.
    std::vector<unsigned char> Occurrence(const std::vector<unsigned char>& pattern, bool bExact) {
        std::vector<unsigned char> bytes = pattern;
        for (auto& c : bytes)
            if (!bExact && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && Pick(2) == 0)
                c ^= 0x20;
        return bytes;
    }
    void Plant(std::vector<unsigned char>& data, int64_t at,
               const std::vector<unsigned char>& bytes) {
        for (size_t j = 0; j < bytes.size(); ++j)
            if (at + static_cast<int64_t>(j) >= 0 &&
                at + static_cast<int64_t>(j) < static_cast<int64_t>(data.size()))
                data[static_cast<size_t>(at) + j] = bytes[j];
    }
    void ExpectSameAsReference(const std::string& path, const ContentPattern& pattern,
                               const std::string& what) {
        std::atomic<int> state{SEARCH_RUNNING};
        std::vector<int64_t> expected;
        CPositionList ref(expected);
        ASSERT_TRUE(ReferenceScan(path, pattern, state, ref));
        const ScanResult r = Scan(path, pattern);
        ASSERT_TRUE(r.bOk);
        ASSERT_EQ(r.positions, expected) << what << ", length " << pattern.length
                                         << (pattern.exact ? ", exact" : ", case ignored");
    }

    static constexpr unsigned char ALPHABET[] = {0x00, 'a', 'A', 'b', 'B',  'z', 'Z',
                                                 '@',  '`', '[', '{', 0xE4, 0xC4};
    std::mt19937_64 m_rng{20240611};
    size_t m_nAlphabet = 2;
    TempDir m_tmp;
};

TEST_F(ScanRandomTest, EqualsThePlainBlockScan) {
    for (int round = 0; round < 120; ++round) {
        m_nAlphabet = 2 + Pick(sizeof ALPHABET - 1);
        const std::vector<unsigned char> pattern = RandomPattern();
        const auto nLength = static_cast<int64_t>(pattern.size());
        const bool bExact = Pick(2) == 0;
        const size_t nSize = round % 40 == 0 ? 1000000 + Pick(600000) : Pick(320000);
        std::vector<unsigned char> data(nSize);
        for (auto& b : data)
            b = RandomByte();
        // Around the ends of the first blocks, where the overlap decides.
        const int64_t step = 100000 - nLength - 1;
        for (int64_t k = 0; k < 4; ++k)
            Plant(data,
                  k * step + 100000 - nLength - 2 + static_cast<int64_t>(Pick(pattern.size() + 4)),
                  Occurrence(pattern, bExact));
        for (int i = 0; i < 20; ++i)
            Plant(data, static_cast<int64_t>(Pick(nSize + 1)), Occurrence(pattern, bExact));
        // An overlapping run: the pattern again and again at a shift of its length or less.
        const int64_t shift = 1 + static_cast<int64_t>(Pick(pattern.size()));
        const auto runAt = static_cast<int64_t>(Pick(nSize + 1));
        for (int i = 0; i < 8; ++i)
            Plant(data, runAt + i * shift, Occurrence(pattern, bExact));

        const std::string path = m_tmp.Write("r", data);
        ExpectSameAsReference(path, PatternOf(pattern, bExact), "round " + std::to_string(round));
    }
}

// Holes read as zeros and are decided without reading them: islands of data in sparse files,
// patterns with and without zeros, and patterns of zeros only.
TEST_F(ScanRandomTest, EqualsThePlainBlockScanInSparseFiles) {
    for (int round = 0; round < 18; ++round) {
        m_nAlphabet = 2 + Pick(sizeof ALPHABET - 1);
        std::vector<unsigned char> pattern = RandomPattern();
        if (round % 3 == 0)
            std::fill(pattern.begin(), pattern.end(), 0);
        const bool bExact = Pick(2) == 0;
        const auto nSize = static_cast<int64_t>(200000 + Pick(1000000));
        const std::string path = m_tmp.Sparse("s", nSize);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (int island = 0; island < 5; ++island) {
            std::vector<unsigned char> data(1 + Pick(30000));
            for (auto& b : data)
                b = RandomByte();
            for (int i = 0; i < 3; ++i)
                Plant(data, static_cast<int64_t>(Pick(data.size())) - 5,
                      Occurrence(pattern, bExact));
            const auto at = static_cast<off_t>(Pick(static_cast<size_t>(nSize) - data.size()));
            ASSERT_EQ(::pwrite(fd, data.data(), data.size(), at),
                      static_cast<ssize_t>(data.size()));
        }
        ::close(fd);
        ExpectSameAsReference(path, PatternOf(pattern, bExact),
                              "sparse round " + std::to_string(round));
    }
}

// Read, mapped, or switching between the two wherever the measurements say: the same as the
// plain scan in files whose lengths lie around the lengths of a read, of the reads timed before
// the mapping is tried, of a huge page, of a mapped window and of a mapped span, with
// occurrences across every block's end (where reads and windows end too), and files ending
// exactly where a block ends. A stop in the middle must take effect where the plain scan's does.
TEST_F(ScanRandomTest, EqualsThePlainBlockScanWhicheverWayItReads) {
    constexpr int64_t READ = CContentScanner::READ_SIZE;
    constexpr int64_t SAMPLE = CReadingWay::READ_SAMPLE;
    constexpr int64_t HUGE = CReadingWay::HUGE_PAGE;
    constexpr int64_t WINDOW = CContentScanner::MAP_WINDOW;
    constexpr int64_t SPAN = CMappedWindow::SPAN;
    using Policy = CReadingWay::Policy;
    for (int round = 0; round < 9; ++round) {
        m_nAlphabet = 2 + Pick(3);
        std::vector<unsigned char> pattern = RandomPattern();
        if (round == 0)
            pattern.resize(1);
        if (round == 1)
            pattern.resize(128, 'a');
        const auto nLength = static_cast<int64_t>(pattern.size());
        const bool bExact = round % 2 == 0;
        const int64_t step = 100000 - nLength - 1;
        const int64_t sizes[] = {READ - 1,
                                 READ + 1,
                                 SAMPLE + 2 * HUGE - 1,
                                 SAMPLE + 2 * HUGE + 54321,
                                 WINDOW + 54321,
                                 (WINDOW / step + 3) * step + 100000,
                                 HUGE + 5000,
                                 READ,
                                 (SPAN / step + 3) * step + 100000};
        const int64_t nSize = sizes[round];
        std::vector<unsigned char> data(static_cast<size_t>(nSize));
        for (auto& b : data)
            b = RandomByte();
        for (int64_t k = 0; k * step < nSize; ++k)
            Plant(data,
                  k * step + 100000 - nLength - 2 + static_cast<int64_t>(Pick(pattern.size() + 4)),
                  Occurrence(pattern, bExact));
        const std::string path = m_tmp.Write("m", data);
        const ContentPattern p = PatternOf(pattern, bExact);
        std::atomic<int> refState{SEARCH_RUNNING};
        std::vector<int64_t> expected;
        CPositionList ref(expected);
        ASSERT_TRUE(ReferenceScan(path, p, refState, ref));

        for (const Policy policy : {Policy::Read, Policy::Map, Policy::Choose}) {
            const std::string what = "round " + std::to_string(round) + ", " + PolicyName(policy);
            for (const bool bPositions : {true, false}) {
                std::atomic<int> state{SEARCH_RUNNING};
                std::vector<int64_t> positions;
                CPositionList list(positions);
                CPositionCounter counter;
                IPositionSink& sink = bPositions ? static_cast<IPositionSink&>(list) : counter;
                std::optional<CFileError> error;
                EXPECT_TRUE(ScanReading(policy, path, p, state, sink, error, RandomClock(round)))
                    << what;
                if (bPositions)
                    EXPECT_EQ(positions, expected) << what;
                else
                    EXPECT_EQ(counter.Count(), static_cast<int64_t>(expected.size())) << what;

                CStoppingSink stopping(state, bPositions);
                std::atomic<int> stopRefState{SEARCH_RUNNING};
                CStoppingSink stopRef(stopRefState, bPositions);
                state = SEARCH_RUNNING;
                EXPECT_TRUE(
                    ScanReading(policy, path, p, state, stopping, error, RandomClock(round)));
                ReferenceScan(path, p, stopRefState, stopRef);
                EXPECT_EQ(stopping.m_nCount, stopRef.m_nCount) << what;
                EXPECT_EQ(stopping.m_positions, stopRef.m_positions) << what;
            }
        }
    }
}

// Whether the process has `path` mapped now.
bool IsMapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() >= path.size() &&
            line.compare(line.size() - path.size(), path.size(), path) == 0)
            return true;
    return false;
}

// Cuts the file short (or lengthens it) from inside a sink call, at the first call at or past
// `nAt`, as another program might while the scan reads the file through a mapping. Records up
// to where the positions had reached the sink at that moment.
class CResizingSink : public IPositionSink {
public:
    // Stopped: at the first question, before anything is read or mapped.
    enum class Where { Append, Scanned, Stopped };
    CResizingSink(bool bPositions, Where where, int64_t nAt, std::function<void()> resize)
        : m_bPositions(bPositions), m_where(where), m_nAt(nAt), m_resize(std::move(resize)) {}
    [[nodiscard]] bool NeedsPositions() const override { return m_bPositions; }
    void Append(const int64_t* pPositions, size_t nCount) override {
        m_nCount += static_cast<int64_t>(nCount);
        if (pPositions != nullptr)
            m_positions.insert(m_positions.end(), pPositions, pPositions + nCount);
        if (m_where == Where::Append && !m_bResized &&
            (m_bPositions ? m_positions.back() : m_nScanned) >= m_nAt) {
            Resize();
            // A counting scan hands over a block's count before it reports the block done.
            if (m_bPositions)
                m_nHandedUpTo = m_positions.back() + 1;
        }
    }
    void Scanned(int64_t nUpTo) override {
        m_nScanned = nUpTo;
        if (m_bResized && m_nHandedUpTo < 0)
            m_nHandedUpTo = nUpTo;
        if (m_where == Where::Scanned && !m_bResized && nUpTo >= m_nAt) {
            Resize();
            m_nHandedUpTo = nUpTo;
        }
    }
    [[nodiscard]] bool Stopped() const override {
        if (m_where == Where::Stopped && !m_bResized) {
            m_resize();
            m_bResized = true;
            m_nHandedUpTo = 0;
        }
        return false;
    }
    void Resize() {
        m_resize();
        m_bResized = true;
    }

    bool m_bPositions;
    Where m_where;
    int64_t m_nAt;
    std::function<void()> m_resize;
    mutable bool m_bResized = false;
    int64_t m_nScanned = 0;
    mutable int64_t m_nHandedUpTo = -1;
    int64_t m_nCount = 0;
    std::vector<int64_t> m_positions;
};

// A file that shrinks while it is mapped must not end the program (the mapping's pages beyond
// the new end raise SIGBUS), and the scan must find what a read from that moment on would: the
// positions handed over before, then those that the shortened file still holds, none twice and
// none of the zeros that a mapping shows between the new end and the end of its page. Read into
// a buffer, the scan also ends cleanly; it may still find what it had read before the file
// shrank, but nothing that the file never held.
TEST(ScanContent, AFileResizedWhileScannedGivesWhatAReadFromThenOnGives) {
    constexpr int64_t MiB = 1 << 20;
    constexpr int64_t WINDOW = CContentScanner::MAP_WINDOW;
    const int64_t nSize = WINDOW + 2 * MiB;
    constexpr int64_t STEP_XY = 100000 - 4 - 1; // blocks of the four-byte pattern "xy\0\0"
    const int64_t blockEnd = 40 * STEP_XY + 100000;
    using Where = CResizingSink::Where;
    const std::vector<unsigned char> needle = {'n', 'e', 'e', 'd', 'l', 'e'};
    const std::vector<unsigned char> xy00 = {'x', 'y', 0, 0};
    const std::vector<unsigned char> zeros = {0, 0};
    const struct Case {
        std::string name;
        std::vector<unsigned char> pattern;
        Where where;
        int64_t nAt;
        int64_t nNewLength; // longer than nSize: grown by appending needles
    } cases[] = {
        {"before the first window", needle, Where::Stopped, 0, 3 * MiB + 12345},
        {"ahead in the window", needle, Where::Scanned, MiB + 1, 3 * MiB + 12345},
        {"inside the current block", needle, Where::Append, 2 * MiB, 2 * MiB + 20000},
        // Several batches of positions a block: the fault comes between two of them.
        {"between two batches of a block", {'a'}, Where::Append, 2 * MiB - 60000, 2 * MiB},
        {"at a page", needle, Where::Append, 2 * MiB, 4 * MiB},
        {"behind", needle, Where::Scanned, 2 * MiB, MiB},
        {"to nothing", needle, Where::Append, MiB, 0},
        {"in the next window", needle, Where::Scanned, MiB, WINDOW + MiB + 777},
        {"zeros after the new end", zeros, Where::Scanned, MiB, 3 * MiB + 100},
        {"a match reaching past the new end", xy00, Where::Scanned, MiB, 3 * MiB + 1001},
        {"a block ending in the last page", xy00, Where::Scanned, MiB, blockEnd - 2},
        {"grown", needle, Where::Append, MiB, nSize + MiB},
    };
    TempDir tmp;
    std::mt19937_64 rng(7);
    std::vector<unsigned char> content(static_cast<size_t>(nSize));
    for (auto& b : content)
        b = static_cast<unsigned char>('a' + rng() % 16);
    for (size_t at = 3; at + needle.size() <= content.size(); at += 4999)
        std::copy(needle.begin(), needle.end(), content.begin() + static_cast<ptrdiff_t>(at));
    std::vector<unsigned char> grown(MiB, 'b');
    for (size_t at = 0; at + needle.size() <= grown.size(); at += 7001)
        std::copy(needle.begin(), needle.end(), grown.begin() + static_cast<ptrdiff_t>(at));

    // The occurrences before the resize; the content has no zeros, so a pattern with zeros
    // has none there.
    std::map<std::vector<unsigned char>, std::vector<int64_t>> before;
    for (const Case& c : cases) {
        if (before.count(c.pattern) != 0)
            continue;
        const std::string path = tmp.Write("f", content);
        std::atomic<int> state{SEARCH_RUNNING};
        CPositionList list(before[c.pattern]);
        ReferenceScan(path, PatternOf(c.pattern, true), state, list);
    }

    using Policy = CReadingWay::Policy;
    for (const Case& c : cases) {
        for (const Policy policy : {Policy::Map, Policy::Read}) {
            const bool bMapped = policy == Policy::Map;
            for (const bool bPositions : {true, false}) {
                const std::string what =
                    c.name + (bPositions ? ", positions" : ", count") + ", " + PolicyName(policy);
                std::vector<unsigned char> planted = content;
                // Just before the new end: the start of an occurrence that the zeros of the last
                // page would complete.
                if (c.pattern == xy00) {
                    planted[static_cast<size_t>(c.nNewLength) - 2] = 'x';
                    planted[static_cast<size_t>(c.nNewLength) - 1] = 'y';
                }
                const std::string path = tmp.Write("f", planted);
                const ContentPattern pattern = PatternOf(c.pattern, true);
                const std::vector<int64_t>& all = before[c.pattern];
                CResizingSink sink(bPositions, c.where, c.nAt, [&] {
                    // Past the first question the scan reads through a mapping: what the file's
                    // change does to a mapping is what this test is about.
                    EXPECT_EQ(IsMapped(path), bMapped && c.where != Where::Stopped) << what;
                    if (c.nNewLength <= nSize) {
                        ASSERT_EQ(::truncate(path.c_str(), c.nNewLength), 0);
                        return;
                    }
                    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                    ASSERT_GE(fd, 0);
                    ASSERT_EQ(::write(fd, grown.data(), grown.size()),
                              static_cast<ssize_t>(grown.size()));
                    ::close(fd);
                });
                std::atomic<int> state{SEARCH_RUNNING};
                std::optional<CFileError> error;
                EXPECT_TRUE(ScanReading(policy, path, pattern, state, sink, error)) << what;
                ASSERT_TRUE(sink.m_bResized) << what;

                std::vector<int64_t> expected;
                if (c.nNewLength > nSize) {
                    CPositionList list(expected);
                    ReferenceScan(path, pattern, state, list);
                } else {
                    for (const int64_t p : all)
                        if (p < sink.m_nHandedUpTo || p + pattern.length <= c.nNewLength)
                            expected.push_back(p);
                }
                if (bMapped || c.nNewLength > nSize) {
                    EXPECT_EQ(sink.m_nCount, static_cast<int64_t>(expected.size())) << what;
                    if (bPositions) {
                        EXPECT_EQ(sink.m_positions, expected) << what;
                    }
                    continue;
                }
                // Read ahead before the file shrank: what was read may still be found, no more.
                EXPECT_GE(sink.m_nCount, static_cast<int64_t>(expected.size())) << what;
                EXPECT_LE(sink.m_nCount, static_cast<int64_t>(all.size())) << what;
                if (bPositions) {
                    EXPECT_TRUE(std::includes(all.begin(), all.end(), sink.m_positions.begin(),
                                              sink.m_positions.end()))
                        << what;
                    EXPECT_TRUE(std::includes(sink.m_positions.begin(), sink.m_positions.end(),
                                              expected.begin(), expected.end()))
                        << what;
                }
            }
        }
    }
}

// Each thread guards its own reads: a file cut short under one scan leaves the scans of other
// threads reading their mappings. A fault that finds SIGBUS blocked ends the program whatever
// handler there is: a thread that blocks it reads its file instead of mapping it.
TEST(ScanContent, ScansOnSeveralThreadsEachSurviveTheirFileShrinking) {
    constexpr int64_t MiB = 1 << 20;
    TempDir tmp;
    std::vector<unsigned char> content(static_cast<size_t>(3 * MiB), 'a');
    for (size_t at = 0; at + 2 <= content.size(); at += 1000)
        content[at] = 'b';
    const ContentPattern pattern = PatternOf("ba", true);
    const struct Scan {
        bool bCut;
        bool bBlocksSigbus;
    } scans[] = {{true, false},  {false, false}, {true, false},
                 {false, false}, {true, true},   {false, true}};
    constexpr size_t SCANS = std::size(scans);
    std::vector<std::thread> threads;
    std::vector<int64_t> counts(SCANS, -1);
    std::vector<char> mapped(SCANS, 0);
    for (size_t i = 0; i < SCANS; ++i) {
        const std::string path = tmp.Write("t" + std::to_string(i), content);
        threads.emplace_back([&, i, path] {
            if (scans[i].bBlocksSigbus) {
                sigset_t bus;
                sigemptyset(&bus);
                sigaddset(&bus, SIGBUS);
                ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &bus, nullptr), 0);
            }
            CResizingSink sink(false, CResizingSink::Where::Scanned, MiB, [&] {
                mapped[i] = IsMapped(path);
                if (scans[i].bCut) {
                    EXPECT_EQ(::truncate(path.c_str(), 2 * MiB), 0);
                }
            });
            std::atomic<int> state{SEARCH_RUNNING};
            std::optional<CFileError> error;
            EXPECT_TRUE(ScanReading(CReadingWay::Policy::Map, path, pattern, state, sink, error));
            counts[i] = sink.m_nCount;
        });
    }
    for (std::thread& t : threads)
        t.join();
    const int64_t nCut = 2 * MiB / 1000 + 1;
    const int64_t nWhole = 3 * MiB / 1000 + 1;
    for (size_t i = 0; i < SCANS; ++i) {
        EXPECT_EQ(counts[i], scans[i].bCut ? nCut : nWhole) << i;
        EXPECT_EQ(mapped[i] != 0, !scans[i].bBlocksSigbus) << i;
    }
}

} // namespace
