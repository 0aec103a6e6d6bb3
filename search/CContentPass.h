#pragma once

#include "platform/CFileError.h"
#include "search/CContentScanner.h"
#include "search/CScannedFiles.h"
#include "search/ContentPattern.h"
#include "search/IPositionSink.h"
#include "search/SearchHit.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The content pass of a search: counts the occurrences of a pattern in every file it is given,
// on several worker threads that take the files from one queue in the order they were added.
// Files can be added while the workers already run (the walk feeds them as it finds them).
// Everything the pass finds is handed back as data, to be taken by the thread that owns the
// pass; the workers never call back.
//
//   CContentPass pass;
//   pass.Start(pattern);
//   pass.Add(hit);  ...            // index 0, 1, ... in the order of the calls
//   pass.EndInput();
//   while (!pass.Finished()) { for (auto& r : pass.TakeResults()) show(r); wait a moment; }
//   pass.Wait();
//
// Stop() ends every worker at its next block: a file stopped inside gives the count found so
// far, and a file not yet begun gives no result at all. The destructor stops and waits.
class CContentPass {
public:
    // The content scan of one file (CSuchen::ScanContent); called on the workers.
    using ScanFn = std::function<bool(const std::string& path, const ContentPattern& pattern,
                                      const std::atomic<int>& state, IPositionSink& sink,
                                      std::optional<CFileError>& error)>;

    struct Result {
        size_t index = 0; // of the file, in the order of Add
        // Occurrences; only those before the stop when the pass was stopped in the file.
        int64_t count = 0;
        // Set when the file could not be opened or read.
        std::optional<CFileError> error;
    };

    // The workers used when nothing else is set: one per core, at most MAX_WORKERS.
    static constexpr unsigned MAX_WORKERS = 16;
    static constexpr size_t FEED_BATCH = 64;
    [[nodiscard]] static unsigned DefaultWorkers();

    // Without a scan function the pass uses a CContentScanner, opening each file relative to its
    // directory.
    explicit CContentPass(ScanFn fnScan = {});
    ~CContentPass();
    CContentPass(const CContentPass&) = delete;
    CContentPass& operator=(const CContentPass&) = delete;

    // Before Start; at least one.
    void SetWorkers(unsigned nWorkers);

    // Starts the workers; they wait for files.
    void Start(const ContentPattern& pattern);
    // Queues the hit's file (its directory, name, size and time are copied). Waiting workers
    // are woken for every FEED_BATCH files, by Flush, and by EndInput: one wake-up per file
    // would cost a switch of threads per file while the workers wait for a walk.
    void Add(const SearchHit& hit);
    // Wakes the workers for the files queued so far.
    void Flush();
    // No more files come: the workers end when the queue is empty.
    void EndInput();
    // Every worker ends at its next block.
    void Stop();
    // Joins the workers; returns at once when none runs.
    void Wait();

    [[nodiscard]] bool Started() const { return !m_workers.empty(); }
    // Every worker has ended: every file is counted, or the pass was stopped.
    [[nodiscard]] bool Finished() const;
    [[nodiscard]] bool Stopped() const;
    [[nodiscard]] size_t Added() const;
    // Files whose result is ready (taken or not).
    [[nodiscard]] size_t Done() const { return m_nDone.load(std::memory_order_acquire); }
    // The results finished since the last call, in the order they were finished.
    [[nodiscard]] std::vector<Result> TakeResults();
    // The name (without directory) of the file a worker began last; empty before the first.
    [[nodiscard]] std::string CurrentName() const;

private:
    // A worker's descriptor of the directory of the file it scanned last.
    struct Directory {
        std::string path;
        int fd = -1;
    };

    void WorkerProc();
    bool ScanFile(SearchHit& file, Directory& dir, int64_t& count,
                  std::optional<CFileError>& error);

    ScanFn m_fnScan;
    bool m_bOwnScan;
    unsigned m_nWorkers;
    ContentPattern m_pattern;
    std::optional<CContentScanner> m_scanner;
    std::atomic<int> m_nStop;
    std::vector<std::thread> m_workers;

    // The queue: the files from index m_nBase on, the next one to take at m_nNext. Counted
    // files leave its front, so it holds the files waiting and those being counted (and the
    // counted ones behind a file still being counted, without their names). Elements keep their
    // addresses while others are appended or leave the front.
    struct QueuedFile {
        SearchHit hit;
        bool done = false;
    };
    mutable std::mutex m_queueLock;
    std::condition_variable m_queueCv;
    std::deque<QueuedFile> m_files;
    size_t m_nBase = 0;
    size_t m_nNext = 0;
    size_t m_nUnsignalled = 0;
    bool m_bInputEnded = false;
    unsigned m_nRunning = 0;

    std::mutex m_scannedLock;
    CScannedFiles m_scanned;

    mutable std::mutex m_resultLock;
    std::vector<Result> m_results;
    std::string m_strCurrent;
    std::atomic<size_t> m_nDone{0};
};
