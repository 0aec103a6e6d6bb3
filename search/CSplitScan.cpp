#include "search/CSplitScan.h"

#include "platform/COwnedFd.h"
#include "search/CSearchState.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A worker hands on what it found every so many blocks (12 MB), or sooner when it holds many
// positions: each handing on wakes the calling thread.
constexpr size_t PUBLISH_BLOCKS = 128;

// One block's part of a piece's results: up to where it was scanned (what the scan told its
// sink), and how many occurrences it added.
struct BlockRecord {
    int64_t upTo;
    int64_t count;
};

// A piece's results not yet handed on.
struct PieceResults {
    std::vector<int64_t> positions; // when the sink wants them
    std::vector<BlockRecord> blocks;
    bool done = false;
    bool ok = true;
    bool outOfMemory = false;
    std::optional<CFileError> error;
};

class CSplit {
public:
    CSplit(const CContentScanner& scanner, int fd, const struct stat& st,
           std::string_view directory, const char* name, const std::atomic<int>& state,
           bool bPositions, int64_t blocksPerPiece, size_t nPieces, unsigned nWorkers)
        : m_scanner(scanner), m_fd(fd), m_st(st), m_directory(directory), m_name(name),
          m_state(state), m_bPositions(bPositions), m_blocksPerPiece(blocksPerPiece),
          m_pieces(nPieces), m_nAhead(2 * size_t{nWorkers}) {
        try {
            for (unsigned i = 0; i < nWorkers; ++i)
                m_workers.emplace_back(&CSplit::WorkerProc, this);
        } catch (...) {
            End();
            throw;
        }
    }
    ~CSplit() { End(); }
    CSplit(const CSplit&) = delete;
    CSplit& operator=(const CSplit&) = delete;

    // Hands the results to the sink in the order of the file.
    bool Deliver(IPositionSink& sink, std::optional<CFileError>& error);

private:
    // Collects what the scan of one piece finds and hands it on every few blocks.
    class CPieceSink : public IPositionSink {
    public:
        CPieceSink(CSplit& split, size_t piece) : m_split(split), m_nPiece(piece) {}
        [[nodiscard]] bool NeedsPositions() const override { return m_split.m_bPositions; }
        void Append(const int64_t* pPositions, size_t nCount) override {
            if (pPositions != nullptr)
                m_positions.insert(m_positions.end(), pPositions, pPositions + nCount);
            m_nCount += static_cast<int64_t>(nCount);
        }
        [[nodiscard]] bool Stopped() const override {
            return m_split.m_bCancel.load(std::memory_order_acquire);
        }
        void Scanned(int64_t nUpTo) override {
            m_blocks.push_back({nUpTo, m_nCount});
            m_nCount = 0;
            if (m_blocks.size() >= PUBLISH_BLOCKS || m_positions.size() >= PIECE_ROOM / 4)
                Publish(false);
        }
        // Hands on what was collected; waits while the piece holds more positions than its
        // room, until they are handed on or the split ends.
        void Publish(bool bLast);

        std::vector<int64_t> m_positions;
        std::vector<BlockRecord> m_blocks;
        int64_t m_nCount = 0;

    private:
        CSplit& m_split;
        size_t m_nPiece;
    };
    static constexpr size_t PIECE_ROOM = CSplitScan::PIECE_ROOM;

    void WorkerProc();
    void End() {
        Cancel();
        for (std::thread& worker : m_workers)
            worker.join();
    }
    void Cancel() {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_bCancel.store(true, std::memory_order_release);
        }
        m_cvWorkers.notify_all();
    }

    const CContentScanner& m_scanner;
    int m_fd;
    const struct stat& m_st;
    std::string_view m_directory;
    const char* m_name;
    const std::atomic<int>& m_state;
    bool m_bPositions;
    int64_t m_blocksPerPiece;
    std::atomic<bool> m_bCancel{false};
    // How the pieces are read: the pieces after the first go the way found before them.
    CReadingWay::Shared m_way;

    // Under m_lock.
    std::mutex m_lock;
    std::condition_variable m_cvWorkers;  // room freed, the head moved on, or the end
    std::condition_variable m_cvDelivery; // results of the head piece came
    std::vector<PieceResults> m_pieces;
    size_t m_nNext = 0; // the next piece to take
    size_t m_nHead = 0; // the piece being handed on
    size_t m_nAhead;    // pieces taken beyond the head at most

    std::vector<std::thread> m_workers;
};

void CSplit::CPieceSink::Publish(bool bLast) {
    std::unique_lock<std::mutex> lock(m_split.m_lock);
    PieceResults& piece = m_split.m_pieces[m_nPiece];
    // Handed over whole where nothing waits there yet, as mostly.
    const auto handOver = [](auto& to, auto& from) {
        if (to.empty())
            to.swap(from);
        else
            to.insert(to.end(), from.begin(), from.end());
        from.clear();
    };
    handOver(piece.positions, m_positions);
    handOver(piece.blocks, m_blocks);
    m_split.m_cvDelivery.notify_one();
    if (bLast)
        return;
    m_split.m_cvWorkers.wait(lock, [&] {
        return piece.positions.size() < PIECE_ROOM ||
               m_split.m_bCancel.load(std::memory_order_relaxed);
    });
}

void CSplit::WorkerProc() {
    // Named for top and the debugger.
    ::pthread_setname_np(::pthread_self(), "pyx-scan");
    for (;;) {
        size_t nPiece = 0;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_cvWorkers.wait(lock, [&] {
                return m_bCancel.load(std::memory_order_relaxed) || m_nNext >= m_pieces.size() ||
                       m_nNext < m_nHead + m_nAhead;
            });
            if (m_bCancel.load(std::memory_order_relaxed) || m_nNext >= m_pieces.size())
                return;
            nPiece = m_nNext++;
        }
        const auto first = static_cast<int64_t>(nPiece) * m_blocksPerPiece;
        // The last piece goes on to wherever the file then ends, as a scan on one thread does.
        const int64_t end = nPiece + 1 == m_pieces.size() ? INT64_MAX : first + m_blocksPerPiece;
        CPieceSink sink(*this, nPiece);
        std::optional<CFileError> error;
        bool ok = false;
        bool outOfMemory = false;
        try {
            ok = m_scanner.ScanBlocks(m_fd, m_st, first, end, m_directory, m_name, m_state, sink,
                                      error, &m_way);
            sink.Publish(true);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            PieceResults& piece = m_pieces[nPiece];
            piece.done = true;
            piece.ok = ok;
            piece.outOfMemory = outOfMemory;
            piece.error = std::move(error);
        }
        m_cvDelivery.notify_one();
    }
}

bool CSplit::Deliver(IPositionSink& sink, std::optional<CFileError>& error) {
    std::vector<int64_t> positions;
    std::vector<BlockRecord> blocks;
    for (size_t nPiece = 0; nPiece < m_pieces.size(); ++nPiece) {
        const int64_t end =
            m_scanner.SegmentBegin(static_cast<int64_t>(nPiece + 1) * m_blocksPerPiece);
        int64_t upTo = -1;
        for (bool done = false; !done;) {
            PieceResults* piece = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                piece = &m_pieces[nPiece];
                m_cvDelivery.wait(lock, [&] { return !piece->blocks.empty() || piece->done; });
                positions.clear();
                blocks.clear();
                positions.swap(piece->positions);
                blocks.swap(piece->blocks);
                done = piece->done;
            }
            m_cvWorkers.notify_all();
            size_t at = 0;
            for (const BlockRecord& block : blocks) {
                if (m_state.load(std::memory_order_acquire) == SEARCH_STOPPING || sink.Stopped())
                    return true;
                if (block.count > 0) {
                    sink.Append(m_bPositions ? positions.data() + at : nullptr,
                                static_cast<size_t>(block.count));
                    if (m_bPositions)
                        at += static_cast<size_t>(block.count);
                }
                sink.Scanned(block.upTo);
                upTo = block.upTo;
            }
            if (done) {
                // Read by this thread alone once done.
                if (piece->outOfMemory)
                    throw std::bad_alloc();
                if (!piece->ok) {
                    error = std::move(piece->error);
                    return false;
                }
            }
        }
        // A piece that ended before its end ended at the end of the file, or at a stop.
        if (upTo < end)
            return true;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_nHead = nPiece + 1;
        }
        m_cvWorkers.notify_all();
    }
    return true;
}

} // namespace

unsigned CSplitScan::DefaultWorkers() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, MAX_WORKERS);
}

bool CSplitScan::Scan(const CContentScanner& scanner, int dirFd, std::string_view directory,
                      const char* name, const std::atomic<int>& state, IPositionSink& sink,
                      std::optional<CFileError>& error, unsigned nWorkers, int64_t nPiece) {
    error.reset();
    const int64_t step = scanner.BlockStep();
    if (step == 0)
        return true;
    struct stat st {};
    const COwnedFd file = scanner.Open(dirFd, directory, name, st, error);
    if (file.Get() < 0)
        return false;
    const int64_t length = st.st_size;
    const int64_t piece = nPiece > 0
                              ? nPiece
                              : std::clamp<int64_t>(length / (4 * int64_t{std::max(nWorkers, 1U)}),
                                                    MIN_PIECE, MAX_PIECE);
    if (nWorkers < 2 || !S_ISREG(st.st_mode) || length < 2 * piece)
        return scanner.ScanBlocks(file.Get(), st, 0, INT64_MAX, directory, name, state, sink,
                                  error);
    const int64_t blocksPerPiece = std::max<int64_t>(piece / step, 1);
    const int64_t blocks = length / step + 1;
    const auto nPieces = static_cast<size_t>((blocks + blocksPerPiece - 1) / blocksPerPiece);
    std::optional<CSplit> split;
    try {
        split.emplace(scanner, file.Get(), st, directory, name, state, sink.NeedsPositions(),
                      blocksPerPiece, nPieces, nWorkers);
    } catch (const std::system_error&) {
        // No thread to be had: the scan runs on this one alone.
        return scanner.ScanBlocks(file.Get(), st, 0, INT64_MAX, directory, name, state, sink,
                                  error);
    }
    return split->Deliver(sink, error);
}
