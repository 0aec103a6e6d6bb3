#include "search/CFindInFile.h"

#include "search/CMarkCollector.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"

#include <algorithm>
#include <new>

namespace {

constexpr int PROGRESS_FULL = 1000;

// Collects the positions and passes the progress on.
class CFindSink : public IPositionSink {
public:
    CFindSink(CMarkCollector& marks, std::atomic<int64_t>& scanned)
        : m_marks(marks), m_scanned(scanned) {}

    void Append(const int64_t* pPositions, size_t nCount) override {
        m_marks.Append(pPositions, nCount);
    }
    [[nodiscard]] bool Stopped() const override { return m_marks.Stopped(); }
    void Scanned(int64_t nUpTo) override { m_scanned.store(nUpTo, std::memory_order_relaxed); }

private:
    CMarkCollector& m_marks;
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
    m_arPositions.clear();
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
    m_state.compare_exchange_strong(running, SEARCH_STOPPING);
}

void CFindInFile::Wait() {
    if (m_worker.joinable())
        m_worker.join();
}

int CFindInFile::Progress() const {
    if (m_nLength <= 0)
        return Done() ? PROGRESS_FULL : 0;
    const int64_t scanned = std::clamp<int64_t>(m_nScanned.load(), 0, m_nLength);
    return static_cast<int>(static_cast<double>(scanned) / static_cast<double>(m_nLength) *
                            PROGRESS_FULL);
}

void CFindInFile::Run(std::string path, ContentPattern pattern) {
    CMarkCollector marks(m_arPositions, m_nLimit);
    CFindSink sink(marks, m_nScanned);
    std::optional<CFileError> error;
    try {
        if (!CSuchen::ScanContent(path, pattern, m_state, sink, error))
            m_error = error ? *error : CFileError(FileCause::genericException, path);
    } catch (const std::bad_alloc&) {
        marks.Overflow();
    }
    m_bOverflow = marks.Overflowed();
    m_bStopped = !m_bOverflow && m_state.load() == SEARCH_STOPPING;
    if (m_bOverflow || m_error)
        std::vector<int64_t>().swap(m_arPositions);
    m_state.store(SEARCH_IDLE);
    m_bDone.store(true, std::memory_order_release);
}
