/*
 * Runs a search for one pattern in one file on a thread of its own. CFindSink collects the
 * positions through CMarkCollector and writes the scanned offset into an atomic, which Progress
 * reads from the window's thread. Start stops and joins any earlier worker and resets every result
 * before the new thread begins. The worker writes the results and only then sets m_bDone with
 * release order, so a reader that sees Done() through its acquire load also sees the results.
 */
#include "search/CFindInFile.h"

#include "doc/CMarkCollector.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"

#include <algorithm>

namespace {

// Collects the positions and passes the progress on.
class CFindSink : public CMarkCollector {
public:
    CFindSink(size_t nLimit, std::atomic<int64_t>& scanned)
        : CMarkCollector(nLimit), m_scanned(scanned) {}

    // Relaxed order is enough because the value only drives the progress display; the results are
    // published through m_bDone.
    void Scanned(int64_t nUpTo) override { m_scanned.store(nUpTo, std::memory_order_relaxed); }

private:
    std::atomic<int64_t>& m_scanned;
};

} // namespace

CFindInFile::CFindInFile(size_t nLimit) : m_nLimit(nLimit), m_state(SEARCH_IDLE) {}

CFindInFile::~CFindInFile() {
    Stop();
    Wait();
}

void CFindInFile::Start(const std::string& path, const ContentPattern& pattern, int64_t length) {
    Stop();
    Wait();
    m_arPositions = {};
    m_error.reset();
    m_bStopped = false;
    m_bOverflow = false;
    m_nLength = length;
    m_nScanned.store(0);
    m_state.store(SEARCH_RUNNING);
    m_bDone.store(false, std::memory_order_release);
    m_worker = std::thread(&CFindInFile::Run, this, path, pattern);
}

void CFindInFile::Stop() {
    int running = SEARCH_RUNNING;
    // Only a running scan moves to STOPPING. An idle or finished one keeps its state, so Run will
    // not later report it as stopped.
    m_state.compare_exchange_strong(running, SEARCH_STOPPING);
}

void CFindInFile::Wait() {
    if (m_worker.joinable())
        m_worker.join();
}

int CFindInFile::Progress() const {
    // Without a known length, the progress jumps from 0 straight to PROGRESS_FULL when the worker
    // ends.
    if (m_nLength <= 0)
        return Done() ? PROGRESS_FULL : 0;
    const int64_t scanned = std::clamp<int64_t>(m_nScanned.load(), 0, m_nLength);
    // For example, 250 of 1000 bytes scanned gives 250 / 1000 × 1000 = 250.
    return static_cast<int>(static_cast<double>(scanned) / static_cast<double>(m_nLength) *
                            PROGRESS_FULL);
}

void CFindInFile::Run(std::string path, ContentPattern pattern) {
    CFindSink sink(m_nLimit, m_nScanned);
    m_error = sink.Collect(path, [&](std::optional<CFileError>& error) {
        return CSuchen::ScanContent(path, pattern, m_state, sink, error);
    });
    m_arPositions = sink.TakePositions();
    m_bOverflow = sink.Overflowed();
    // An overflow takes precedence: a scan that overflowed is never reported as stopped.
    m_bStopped = !m_bOverflow && m_state.load() == SEARCH_STOPPING;
    m_state.store(SEARCH_IDLE);
    m_bDone.store(true, std::memory_order_release);
}
