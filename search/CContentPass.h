#pragma once

#include "platform/CFileError.h"
#include "platform/COwnedFd.h"
#include "search/CContentScanner.h"
#include "search/CScannedFiles.h"
#include "search/ContentPattern.h"
#include "doc/IPositionSink.h"
#include "search/SearchHit.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The content pass of a search: counts the occurrences of a pattern in every file it is given,
// on several worker threads that take the files from one queue in the order they were added,
// a few at a time when many wait. Files can be added while the workers already run (the walk
// feeds them as it finds them). A big file met under several names (links) is read once.
// Everything the pass finds is handed back as data, to be taken by the thread that owns the
// pass; the workers call back only to say that they have all ended, when asked to.
//
//   CContentPass pass;
//   pass.Start(pattern);
//   pass.Add(hit);  ...            // index 0, 1, ... in the order of the calls
//   pass.EndInput();
//   while (!pass.Finished()) { pass.TakeResults(results); show(results); wait a moment; }
//   pass.Wait();
//
// Stop() ends every worker at its next block: a file stopped inside gives the count found so
// far, and a file not yet begun gives no result at all. The destructor stops and waits.
//
// Files in the page cache keep one worker per core busy; files on the disk keep each worker
// waiting for its reads most of the time, and a disk serves several reads at once sooner than
// the same reads one after the other. So beside its workers the pass holds readers in reserve,
// which start taking files once the workers have read FROM_DISK bytes from the disk (as the
// kernel counts a thread's reads from the device), and then for the rest of the pass.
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
        // The size and last write (seconds since the epoch) of the file as it was opened; size
        // -1 when that is not known (the file could not be opened, or a scan function was
        // given).
        int64_t size = -1;
        time_t modified = 0;
    };

    // The workers used when nothing else is set: one per core, at most MAX_WORKERS.
    static constexpr unsigned MAX_WORKERS = 16;
    static constexpr size_t FEED_BATCH = 64;
    // The most files a worker takes at once.
    static constexpr size_t TAKE_BATCH = 16;
    // After a file of this size, a worker gives the rest of its batch back.
    static constexpr int64_t LONG_FILE = 1 << 20;
    // Workers and readers in reserve together: this many per worker, at most MAX_WORKERS
    // (and never fewer than the workers set).
    static constexpr unsigned READERS_PER_WORKER = 4;
    // Bytes read from the disk by the pass's threads after which the readers in reserve join.
    static constexpr int64_t FROM_DISK = int64_t{4} << 20;
    [[nodiscard]] static unsigned DefaultWorkers();

    // Without a scan function the pass uses a CContentScanner, opening each file relative to its
    // directory.
    explicit CContentPass(ScanFn fnScan = {});
    ~CContentPass();
    CContentPass(const CContentPass&) = delete;
    CContentPass& operator=(const CContentPass&) = delete;

    // Before Start; at least one.
    void SetWorkers(unsigned nWorkers);
    // Before Start: called once, on the worker that ends last, when every worker has ended
    // (Finished is true by then), so that the owner learns of the end at once rather than at
    // its next look. Called without the pass's locks held; it may run while the owner is
    // inside Wait.
    void SetFinishedFn(std::function<void()> fnFinished);

    // Starts the workers; they wait for files.
    void Start(const ContentPattern& pattern);
    // Queues the hit's file (its directory and name are copied). The files reach
    // the workers FEED_BATCH at a time, and at Flush and EndInput: one handover per file would
    // cost a lock and a switch of threads per file while the workers wait for a walk. Add,
    // Flush and EndInput belong to one thread.
    void Add(const SearchHit& hit);
    // Hands the files added so far to the workers.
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
    // The results finished since the last call, in the order they were finished, into
    // `results` (emptied first, its room reused).
    void TakeResults(std::vector<Result>& results);
    // The name (without directory) of a file a worker took last, the first of its batch; empty
    // before the first.
    [[nodiscard]] std::string CurrentName() const;
    // Whether the readers in reserve have joined the workers: the files came from the disk.
    [[nodiscard]] bool ReadsFromDisk() const { return m_bFromDisk.load(std::memory_order_acquire); }

private:
    // A file waiting or being counted. Its directory is known by number: files come in the
    // walk's order, so a directory is mostly shared by many files that follow each other.
    struct QueuedFile {
        std::string name;
        size_t dir = 0; // number of the directory, counted from 0 in the order of Add
        // Put off once while another worker read the same file under another name.
        bool deferred = false;
        bool done = false;
    };
    // A worker's descriptor of the directory of the file it scanned last.
    struct DirectoryFd {
        size_t dir = SIZE_MAX;
        COwnedFd fd;
    };
    // A file a worker has taken.
    struct Taken {
        size_t index;
        QueuedFile* file;
        const std::string* directory;
        bool deferred = false; // to be taken again once nothing else waits
    };
    // How the scan of a taken file went.
    enum class Outcome {
        Counted,  // the result is filled in: count, error, stamp
        Deferred, // another worker reads the same file under another name
        NotBegun, // the pass was stopped first
    };

    // Worker `nWorker`, counted from 0; those from m_nWorkers on are readers in reserve.
    void WorkerProc(unsigned nWorker);
    // Every file is in and counted, and none is held, waiting, given back or put off; m_lock held.
    [[nodiscard]] bool Drained() const;
    // Adds `blocks` read from the disk (in the kernel's 512-byte units) to the pass's count; lets
    // the readers in reserve join when it is enough.
    void CountDiskReads(long blocks);
    Outcome ScanFile(QueuedFile& file, const std::string& directory, DirectoryFd& dirFd,
                     Result& result);
    // CScannedFiles::Take for a file big enough to be looked for under other names; with
    // `bWait`, waits while another worker reads it (until the pass stops).
    CScannedFiles::Claim ClaimScanned(const CScannedFiles::Key& key, bool bWait, int64_t& count);
    // The end of a scan of a file claimed as Mine.
    void EndClaim(const CScannedFiles::Key& key, bool bComplete, int64_t count);
    // Lets the counted files at the front of the queue go, with the directories no file in
    // the queue needs; m_lock held.
    void DropDone();
    // Puts the files of a worker's batch from `from` on back for any worker to take.
    void GiveBack(std::vector<Taken>& batch, size_t from);

    ScanFn m_fnScan;
    std::function<void()> m_fnFinished;
    unsigned m_nWorkers;
    ContentPattern m_pattern;
    std::optional<CContentScanner> m_scanner;
    std::atomic<int> m_nStop;
    std::vector<std::thread> m_workers;

    // The adding thread's files and directories not yet handed over.
    std::vector<QueuedFile> m_adding;
    std::vector<std::string> m_addingDirs;
    std::string m_strLastDir;
    size_t m_nDirs = 0;
    size_t m_nAdded = 0;
    bool m_bInputEnded = false;

    // Everything below under m_lock. The queue holds the files from index m_nBase on, the
    // next one to take at m_nNext: counted files leave its front, so it holds the files
    // waiting and those being counted (and the counted ones behind a file still being
    // counted). m_dirs holds the directories from number m_nDirBase on. Elements keep their
    // addresses while others are appended or leave the front.
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<QueuedFile> m_files;
    std::deque<std::string> m_dirs;
    // Indexes of queued files given back by a worker, taken before the next in the queue; and
    // of files put off, taken once the input has ended and nothing else waits. Counted files
    // behind one put off stay in the queue until then.
    std::deque<size_t> m_returned;
    std::deque<size_t> m_deferred;
    size_t m_nBase = 0;
    size_t m_nNext = 0;
    size_t m_nDirBase = 0;
    bool m_bQueueEnded = false;
    unsigned m_nRunning = 0;
    // Workers that have taken files and not yet handed in their results.
    unsigned m_nHolding = 0;
    // The readers in reserve wait on their own, so that the handing over of files does not
    // wake them: for m_bFromDisk, a stop, or the workers' end.
    std::condition_variable m_reserveCv;
    // Set under m_lock; read without it too.
    std::atomic<bool> m_bFromDisk{false};
    std::atomic<int64_t> m_nDiskBytes{0};
    std::vector<Result> m_results;
    std::string m_strCurrent;
    // Also read without the lock.
    std::atomic<size_t> m_nDone{0};

    // The counts of big files, by identity; under their own lock, taken only for them.
    std::mutex m_scannedLock;
    std::condition_variable m_scannedCv;
    CScannedFiles m_scanned;
};
