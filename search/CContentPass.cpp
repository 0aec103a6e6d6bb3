#include "search/CContentPass.h"

#include "search/CPositionCounter.h"
#include "search/CSearchState.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>

namespace {

// What the calling thread has read from the disk so far, in the kernel's 512-byte units.
long DiskBlocksRead() {
    rusage usage{};
    return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_inblock : 0;
}

} // namespace

unsigned CContentPass::DefaultWorkers() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, MAX_WORKERS);
}

CContentPass::CContentPass(ScanFn fnScan)
    : m_fnScan(std::move(fnScan)), m_nWorkers(DefaultWorkers()), m_nStop(SEARCH_RUNNING) {}

CContentPass::~CContentPass() {
    Stop();
    Wait();
}

void CContentPass::SetWorkers(unsigned nWorkers) {
    m_nWorkers = std::max(1U, nWorkers);
}

void CContentPass::SetFinishedFn(std::function<void()> fnFinished) {
    m_fnFinished = std::move(fnFinished);
}

void CContentPass::Start(const ContentPattern& pattern) {
    if (Started())
        return;
    m_pattern = pattern;
    if (!m_fnScan)
        m_scanner.emplace(pattern);
    const unsigned nThreads =
        std::max(m_nWorkers, std::min(m_nWorkers * READERS_PER_WORKER, MAX_WORKERS));
    m_nRunning = nThreads;
    m_workers.reserve(nThreads);
    for (unsigned i = 0; i < nThreads; ++i) {
        try {
            m_workers.emplace_back(&CContentPass::WorkerProc, this, i);
        } catch (const std::system_error&) {
            // Readers in reserve only help: near the process's limit of threads the pass goes
            // on without those it could not start.
            if (i < m_nWorkers)
                throw;
            const std::lock_guard<std::mutex> lock(m_lock);
            m_nRunning -= nThreads - i;
            break;
        }
    }
}

void CContentPass::Add(const SearchHit& hit) {
    if (m_bInputEnded)
        return;
    if (m_nDirs == 0 || hit.directory != m_strLastDir) {
        m_strLastDir = hit.directory;
        m_addingDirs.push_back(hit.directory);
        ++m_nDirs;
    }
    QueuedFile& file = m_adding.emplace_back();
    file.name = hit.name;
    file.dir = m_nDirs - 1;
    ++m_nAdded;
    if (m_adding.size() >= FEED_BATCH)
        Flush();
}

void CContentPass::Flush() {
    if (m_adding.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (std::string& dir : m_addingDirs)
            m_dirs.push_back(std::move(dir));
        for (QueuedFile& file : m_adding)
            m_files.push_back(std::move(file));
    }
    m_addingDirs.clear();
    m_adding.clear();
    m_cv.notify_all();
}

void CContentPass::EndInput() {
    Flush();
    m_bInputEnded = true;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bQueueEnded = true;
    }
    m_cv.notify_all();
}

void CContentPass::Stop() {
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_nStop.store(SEARCH_STOPPING, std::memory_order_release);
    }
    m_cv.notify_all();
    m_reserveCv.notify_all();
    // A worker waiting for another's count sees the stop under this lock.
    { const std::lock_guard<std::mutex> lock(m_scannedLock); }
    m_scannedCv.notify_all();
}

void CContentPass::Wait() {
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

bool CContentPass::Finished() const {
    const std::lock_guard<std::mutex> lock(m_lock);
    return !m_workers.empty() && m_nRunning == 0;
}

bool CContentPass::Stopped() const {
    return m_nStop.load(std::memory_order_acquire) == SEARCH_STOPPING;
}

size_t CContentPass::Added() const {
    return m_nAdded;
}

void CContentPass::TakeResults(std::vector<Result>& results) {
    results.clear();
    const std::lock_guard<std::mutex> lock(m_lock);
    results.swap(m_results);
}

std::string CContentPass::CurrentName() const {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_strCurrent;
}

void CContentPass::DropDone() {
    while (!m_files.empty() && m_files.front().done) {
        m_files.pop_front();
        ++m_nBase;
    }
    // Files of the last directory may still come.
    while (m_dirs.size() > 1 && (m_files.empty() || m_nDirBase < m_files.front().dir)) {
        m_dirs.pop_front();
        ++m_nDirBase;
    }
}

bool CContentPass::Drained() const {
    return m_bQueueEnded && m_nHolding == 0 && m_nNext == m_nBase + m_files.size() &&
           m_returned.empty() && m_deferred.empty();
}

void CContentPass::CountDiskReads(long blocks) {
    if (blocks <= 0 || m_bFromDisk.load(std::memory_order_relaxed))
        return;
    if (m_nDiskBytes.fetch_add(int64_t{blocks} * 512) + int64_t{blocks} * 512 < FROM_DISK)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bFromDisk.store(true, std::memory_order_release);
    }
    m_reserveCv.notify_all();
}

void CContentPass::WorkerProc(unsigned nWorker) {
    // Named for top and the debugger.
    ::pthread_setname_np(::pthread_self(), "pyx-pass");
    if (nWorker >= m_nWorkers) {
        // In reserve until the files come from the disk, or the pass ends without that.
        std::unique_lock<std::mutex> lock(m_lock);
        m_reserveCv.wait(lock, [this] {
            return m_bFromDisk.load(std::memory_order_relaxed) || Stopped() || Drained();
        });
    }
    long blocksRead = DiskBlocksRead();
    DirectoryFd dirFd;
    // The files taken at once and their results: one lock for a batch, and the result of one
    // batch goes in as the next is taken. A batch is a small share of the files waiting, so
    // that a short queue still goes to every worker.
    std::vector<Taken> batch;
    std::vector<Result> finished;
    bool bLast = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!batch.empty()) {
                for (const Taken& taken : batch) {
                    if (taken.deferred)
                        m_deferred.push_back(taken.index);
                    else
                        m_files[taken.index - m_nBase].done = true;
                }
                for (Result& result : finished)
                    m_results.push_back(std::move(result));
                m_nDone.fetch_add(finished.size(), std::memory_order_release);
                DropDone();
                batch.clear();
                finished.clear();
                --m_nHolding;
                // Workers with nothing to take stay while another still holds files: it may
                // give some back, or put some off.
                if (m_bQueueEnded)
                    m_cv.notify_all();
            }
            m_cv.wait(lock, [this] {
                return m_nNext < m_nBase + m_files.size() || !m_returned.empty() ||
                       (m_bQueueEnded && (!m_deferred.empty() || m_nHolding == 0)) || Stopped();
            });
            if (Stopped() || Drained()) {
                bLast = --m_nRunning == 0;
                m_reserveCv.notify_all();
                break;
            }
            const size_t waiting = m_nBase + m_files.size() - m_nNext;
            const auto take = [&](size_t index) {
                QueuedFile& file = m_files[index - m_nBase];
                batch.push_back({index, &file, &m_dirs[file.dir - m_nDirBase]});
            };
            if (!m_returned.empty()) {
                // Given back behind a long file: likely long ones too, so one at a time.
                take(m_returned.front());
                m_returned.pop_front();
            } else if (waiting > 0) {
                const size_t n =
                    std::clamp<size_t>(waiting / (4 * size_t{m_nWorkers}), 1, TAKE_BATCH);
                for (size_t i = 0; i < n; ++i)
                    take(m_nNext++);
            } else {
                take(m_deferred.front());
                m_deferred.pop_front();
            }
            ++m_nHolding;
            m_strCurrent.assign(batch.front().file->name);
        }
        // Files of the batch not begun when the pass stops give no result.
        for (size_t i = 0; i < batch.size() && !Stopped(); ++i) {
            Result& result = finished.emplace_back();
            result.index = batch[i].index;
            const Outcome outcome = ScanFile(*batch[i].file, *batch[i].directory, dirFd, result);
            if (outcome != Outcome::Counted) {
                finished.pop_back();
                batch[i].deferred = outcome == Outcome::Deferred;
                continue;
            }
            // A long file would hold up the rest of its batch while other workers run dry.
            if (result.size >= LONG_FILE && i + 1 < batch.size()) {
                GiveBack(batch, i + 1);
                break;
            }
        }
        if (!m_bFromDisk.load(std::memory_order_relaxed)) {
            const long blocks = DiskBlocksRead();
            CountDiskReads(blocks - blocksRead);
            blocksRead = blocks;
        }
    }
    if (bLast && m_fnFinished)
        m_fnFinished();
}

void CContentPass::GiveBack(std::vector<Taken>& batch, size_t from) {
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (size_t i = from; i < batch.size(); ++i)
            m_returned.push_back(batch[i].index);
    }
    batch.resize(from);
    m_cv.notify_all();
}

CScannedFiles::Claim CContentPass::ClaimScanned(const CScannedFiles::Key& key, bool bWait,
                                                int64_t& count) {
    std::unique_lock<std::mutex> lock(m_scannedLock);
    CScannedFiles::Claim claim = m_scanned.Take(key, count);
    while (bWait && claim == CScannedFiles::Claim::Busy && !Stopped()) {
        m_scannedCv.wait(lock);
        claim = m_scanned.Take(key, count);
    }
    return claim;
}

void CContentPass::EndClaim(const CScannedFiles::Key& key, bool bComplete, int64_t count) {
    {
        const std::lock_guard<std::mutex> lock(m_scannedLock);
        if (bComplete)
            m_scanned.Remember(key, count);
        else
            m_scanned.Release(key);
    }
    m_scannedCv.notify_all();
}

CContentPass::Outcome CContentPass::ScanFile(QueuedFile& file, const std::string& directory,
                                             DirectoryFd& dirFd, Result& result) {
    using Claim = CScannedFiles::Claim;
    CPositionCounter counter;
    std::optional<CScannedFiles::Key> key;
    // Only files big enough are looked for under other names: reading a small one again costs
    // about as much. The first time another worker is reading the file, it is put off.
    Claim claim = Claim::Mine;
    const auto claimFor = [&](const struct stat& st) {
        if (!S_ISREG(st.st_mode) || st.st_size < CScannedFiles::MIN_SHARED_SIZE)
            return true;
        key = CScannedFiles::KeyOf(st);
        claim = ClaimScanned(*key, file.deferred, result.count);
        return claim == Claim::Mine;
    };
    bool ok = false;
    try {
        if (m_scanner) {
            bool bOpened = false;
            const auto opened = [&](const struct stat& st) {
                bOpened = true;
                if (S_ISREG(st.st_mode)) {
                    result.size = st.st_size;
                    result.modified = st.st_mtim.tv_sec;
                }
                return claimFor(st);
            };
            // Files come in the walk's order, so mostly from the directory of the one before.
            if (dirFd.dir != file.dir) {
                dirFd.dir = file.dir;
                dirFd.fd = COwnedFd(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            }
            if (dirFd.fd.Get() >= 0) {
                ok = m_scanner->Scan(dirFd.fd.Get(), directory, file.name.c_str(), m_nStop, counter,
                                     result.error, opened);
            }
            // The directory may have been replaced since it was opened: the path decides, as
            // long as the file did not open (a read error is the file's own answer, and what
            // was counted stays counted).
            if (!ok && !bOpened &&
                (dirFd.fd.Get() < 0 ||
                 (result.error && result.error->Cause() == FileCause::fileNotFound))) {
                const std::string path = directory + file.name;
                ok = m_scanner->Scan(AT_FDCWD, {}, path.c_str(), m_nStop, counter, result.error,
                                     opened);
            }
        } else {
            const std::string path = directory + file.name;
            struct stat st {};
            ok = (::stat(path.c_str(), &st) == 0 && !claimFor(st)) ||
                 m_fnScan(path, m_pattern, m_nStop, counter, result.error);
        }
    } catch (const std::bad_alloc&) {
        result.error.emplace(FileCause::genericException, directory + file.name);
    }
    if (claim == Claim::Counted)
        return Outcome::Counted;
    if (claim == Claim::Busy) {
        if (Stopped())
            return Outcome::NotBegun;
        file.deferred = true;
        return Outcome::Deferred;
    }
    if (!ok && !result.error)
        result.error.emplace(FileCause::genericException, directory + file.name);
    result.count = counter.Count();
    if (key)
        EndClaim(*key, ok && !Stopped(), result.count);
    return Outcome::Counted;
}
