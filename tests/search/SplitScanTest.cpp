#include "search/CContentScanner.h"
#include "search/CSearchState.h"
#include "search/CSplitScan.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every call a scan makes of its sink, in order. Asks for a stop after `nStopAfter` blocks,
// through the state word or by answering it, when told to; may cut the file short after
// `nCutAfter` bytes were reported scanned.
class CRecordingSink : public IPositionSink {
public:
    CRecordingSink(bool bPositions, std::atomic<int>& state)
        : m_bPositions(bPositions), m_state(state) {}

    [[nodiscard]] bool NeedsPositions() const override { return m_bPositions; }
    void Append(const int64_t* pPositions, size_t nCount) override {
        m_nCount += static_cast<int64_t>(nCount);
        if (pPositions != nullptr)
            m_positions.insert(m_positions.end(), pPositions, pPositions + nCount);
    }
    [[nodiscard]] bool Stopped() const override { return m_bStopped; }
    void Scanned(int64_t nUpTo) override {
        m_scanned.push_back(nUpTo);
        if (m_scanned.size() == m_nStopAfter) {
            if (m_bAnswerStop)
                m_bStopped = true;
            else
                m_state = SEARCH_STOPPING;
        }
        if (m_cut && nUpTo >= m_nCutAfter) {
            m_cut();
            m_cut = nullptr;
            m_nHandedUpTo = nUpTo;
        }
    }

    bool m_bPositions;
    std::atomic<int>& m_state;
    size_t m_nStopAfter = 0;
    bool m_bAnswerStop = false;
    bool m_bStopped = false;
    int64_t m_nCutAfter = 0;
    std::function<void()> m_cut;
    int64_t m_nHandedUpTo = -1;
    int64_t m_nCount = 0;
    std::vector<int64_t> m_positions;
    std::vector<int64_t> m_scanned;
};

struct ScanRun {
    bool ok = false;
    int64_t count = 0;
    std::vector<int64_t> positions;
    std::vector<int64_t> scanned;
};

ScanRun ScanOnce(const CContentScanner& scanner, const std::string& path, bool bPositions,
                 size_t nStopAfter, bool bAnswerStop, unsigned nWorkers, int64_t nPiece) {
    std::atomic<int> state{SEARCH_RUNNING};
    CRecordingSink sink(bPositions, state);
    sink.m_nStopAfter = nStopAfter;
    sink.m_bAnswerStop = bAnswerStop;
    std::optional<CFileError> error;
    ScanRun run;
    run.ok = nWorkers == 0 ? scanner.Scan(AT_FDCWD, {}, path.c_str(), state, sink, error)
                           : CSplitScan::Scan(scanner, AT_FDCWD, {}, path.c_str(), state, sink,
                                              error, nWorkers, nPiece);
    run.count = sink.m_nCount;
    run.positions = std::move(sink.m_positions);
    run.scanned = std::move(sink.m_scanned);
    return run;
}

// Pieces of one to a few blocks, so that many piece boundaries fall into small files; up to
// four workers; counting and collecting sinks; read or mapped; a stop through the state word
// or answered by the sink after some block, in a piece not yet handed on too; and a file whose
// occurrences overflow a piece's room, so that its worker must wait. The sink must see exactly
// the calls that a scan on one thread makes.
TEST(SplitScan, HandsTheSinkWhatAScanOnOneThreadGives) {
    TempDir tmp;
    std::mt19937_64 rng(4711);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    using Policy = CReadingWay::Policy;
    for (int round = 0; round < 24; ++round) {
        const bool bDense = round == 0;
        std::vector<unsigned char> pattern(bDense ? 1 : 1 + pick(round % 3 == 0 ? 128 : 6));
        for (auto& b : pattern)
            b = static_cast<unsigned char>('a' + pick(2));
        const size_t nSize = bDense ? CSplitScan::PIECE_ROOM * 3 : 200000 + pick(900000);
        std::vector<unsigned char> data(nSize, 'a');
        if (!bDense)
            for (auto& b : data)
                b = static_cast<unsigned char>('a' + pick(3));
        const bool bExact = round % 2 == 0;
        const std::string path = tmp.Write("f", data);
        const Policy policy = round % 3 == 0   ? Policy::Map
                              : round % 3 == 1 ? Policy::Read
                                               : Policy::Choose;
        const CContentScanner scanner(PatternOf(pattern, bExact), policy);
        const unsigned nWorkers = 2 + static_cast<unsigned>(pick(3));
        const auto nPiece = static_cast<int64_t>(1 + pick(4)) * scanner.BlockStep();
        const size_t nBlocks = nSize / static_cast<size_t>(scanner.BlockStep()) + 1;
        const size_t nStopAfter = round % 4 == 1 ? 1 + pick(nBlocks) : 0;
        const bool bAnswerStop = round % 8 == 5;
        for (const bool bPositions : {true, false}) {
            const std::string what =
                "round " + std::to_string(round) + (bPositions ? ", positions" : ", count");
            const ScanRun one = ScanOnce(scanner, path, bPositions, nStopAfter, bAnswerStop, 0, 0);
            const ScanRun split =
                ScanOnce(scanner, path, bPositions, nStopAfter, bAnswerStop, nWorkers, nPiece);
            EXPECT_TRUE(one.ok) << what;
            EXPECT_TRUE(split.ok) << what;
            EXPECT_EQ(split.count, one.count) << what;
            EXPECT_EQ(split.positions, one.positions) << what;
            EXPECT_EQ(split.scanned, one.scanned) << what;
            if (bDense) {
                EXPECT_EQ(one.count, static_cast<int64_t>(nSize)) << what;
            }
        }
    }
}

// A file cut short under the workers, read or mapped: the scan ends cleanly with what it had
// handed on, what the shortened file holds, and nothing the file never held.
TEST(SplitScan, AFileCutShortUnderTheWorkersEndsCleanly) {
    TempDir tmp;
    std::vector<unsigned char> content(3 << 20, 'a');
    std::vector<int64_t> all;
    for (size_t at = 7; at + 2 <= content.size(); at += 3001) {
        content[at] = 'b';
        all.push_back(static_cast<int64_t>(at));
    }
    const ContentPattern pattern = PatternOf({'b', 'a'}, true);
    for (const auto policy : {CReadingWay::Policy::Map, CReadingWay::Policy::Read}) {
        for (const int64_t newLength : {int64_t{0}, int64_t{1200000}, int64_t{2500000}}) {
            const std::string path = tmp.Write("f", content);
            const CContentScanner scanner(pattern, policy);
            std::atomic<int> state{SEARCH_RUNNING};
            CRecordingSink sink(true, state);
            sink.m_nCutAfter = 1000000;
            sink.m_cut = [&] { ASSERT_EQ(::truncate(path.c_str(), newLength), 0); };
            std::optional<CFileError> error;
            EXPECT_TRUE(CSplitScan::Scan(scanner, AT_FDCWD, {}, path.c_str(), state, sink, error, 3,
                                         2 * scanner.BlockStep()));
            EXPECT_FALSE(error);
            std::vector<int64_t> least;
            for (const int64_t p : all)
                if (p < sink.m_nHandedUpTo || p + 2 <= newLength)
                    least.push_back(p);
            EXPECT_TRUE(std::includes(all.begin(), all.end(), sink.m_positions.begin(),
                                      sink.m_positions.end()))
                << newLength;
            EXPECT_TRUE(std::includes(sink.m_positions.begin(), sink.m_positions.end(),
                                      least.begin(), least.end()))
                << newLength;
        }
    }
}

} // namespace
