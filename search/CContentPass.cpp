#include "search/CContentPass.h"

#include "search/CPositionCounter.h"
#include "search/CSearchState.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <new>

unsigned CContentPass::DefaultWorkers() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, MAX_WORKERS);
}

CContentPass::CContentPass(ScanFn fnScan)
    : m_fnScan(std::move(fnScan)), m_bOwnScan(!m_fnScan), m_nWorkers(DefaultWorkers()),
      m_nStop(SEARCH_RUNNING) {}

CContentPass::~CContentPass() {
    Stop();
    Wait();
}

void CContentPass::SetWorkers(unsigned nWorkers) {
    m_nWorkers = std::max(1U, nWorkers);
}

void CContentPass::Start(const ContentPattern& pattern) {
    if (Started())
        return;
    m_pattern = pattern;
    if (m_bOwnScan)
        m_scanner.emplace(pattern);
    m_nRunning = m_nWorkers;
    m_workers.reserve(m_nWorkers);
    for (unsigned i = 0; i < m_nWorkers; ++i)
        m_workers.emplace_back(&CContentPass::WorkerProc, this);
}

void CContentPass::Add(const SearchHit& hit) {
    {
        const std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_bInputEnded)
            return;
        SearchHit& file = m_files.emplace_back().hit;
        file.name = hit.name;
        file.directory = hit.directory;
        file.size = hit.size;
        file.modified = hit.modified;
        file.modifiedValid = hit.modifiedValid;
        if (++m_nUnsignalled < FEED_BATCH)
            return;
        m_nUnsignalled = 0;
    }
    m_queueCv.notify_all();
}

void CContentPass::Flush() {
    {
        const std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_nUnsignalled == 0)
            return;
        m_nUnsignalled = 0;
    }
    m_queueCv.notify_all();
}

void CContentPass::EndInput() {
    {
        const std::lock_guard<std::mutex> lock(m_queueLock);
        m_bInputEnded = true;
    }
    m_queueCv.notify_all();
}

void CContentPass::Stop() {
    {
        const std::lock_guard<std::mutex> lock(m_queueLock);
        m_nStop.store(SEARCH_STOPPING, std::memory_order_release);
    }
    m_queueCv.notify_all();
}

void CContentPass::Wait() {
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

bool CContentPass::Finished() const {
    const std::lock_guard<std::mutex> lock(m_queueLock);
    return !m_workers.empty() && m_nRunning == 0;
}

bool CContentPass::Stopped() const {
    return m_nStop.load(std::memory_order_acquire) == SEARCH_STOPPING;
}

size_t CContentPass::Added() const {
    const std::lock_guard<std::mutex> lock(m_queueLock);
    return m_nBase + m_files.size();
}

std::vector<CContentPass::Result> CContentPass::TakeResults() {
    std::vector<Result> results;
    const std::lock_guard<std::mutex> lock(m_resultLock);
    results.swap(m_results);
    return results;
}

std::string CContentPass::CurrentName() const {
    const std::lock_guard<std::mutex> lock(m_resultLock);
    return m_strCurrent;
}

void CContentPass::WorkerProc() {
    Directory dir;
    for (;;) {
        SearchHit* file = nullptr;
        size_t index = 0;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_queueCv.wait(lock, [this] {
                return m_nNext < m_nBase + m_files.size() || m_bInputEnded || Stopped();
            });
            if (Stopped() || m_nNext == m_nBase + m_files.size()) {
                --m_nRunning;
                break;
            }
            index = m_nNext++;
            file = &m_files[index - m_nBase].hit;
        }
        {
            const std::lock_guard<std::mutex> lock(m_resultLock);
            m_strCurrent = file->name;
        }
        Result result;
        result.index = index;
        if (!ScanFile(*file, dir, result.count, result.error) && !result.error)
            result.error.emplace(FileCause::genericException, file->directory + file->name);
        std::string().swap(file->name);
        std::string().swap(file->directory);
        {
            const std::lock_guard<std::mutex> lock(m_resultLock);
            m_results.push_back(std::move(result));
        }
        {
            const std::lock_guard<std::mutex> lock(m_queueLock);
            m_files[index - m_nBase].done = true;
            while (!m_files.empty() && m_files.front().done) {
                m_files.pop_front();
                ++m_nBase;
            }
        }
        m_nDone.fetch_add(1, std::memory_order_release);
    }
    if (dir.fd >= 0)
        ::close(dir.fd);
}

bool CContentPass::ScanFile(SearchHit& file, Directory& dir, int64_t& count,
                            std::optional<CFileError>& error) {
    {
        const std::lock_guard<std::mutex> lock(m_scannedLock);
        if (m_scanned.Find(file, count))
            return true;
    }
    const std::string path = file.directory + file.name;
    CPositionCounter counter;
    bool ok = false;
    try {
        if (m_bOwnScan) {
            // Files come in the walk's order, so mostly from the directory of the one before.
            if (dir.path != file.directory) {
                if (dir.fd >= 0)
                    ::close(dir.fd);
                dir.path = file.directory;
                dir.fd = ::open(dir.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            }
            ok = dir.fd >= 0 &&
                 m_scanner->Scan(dir.fd, file.name.c_str(), path, m_nStop, counter, error);
            // The directory may have been replaced since it was opened: the path decides. The
            // file did not open, so nothing was counted.
            if (!ok && (dir.fd < 0 || (error && error->Cause() == FileCause::fileNotFound)))
                ok = m_scanner->Scan(AT_FDCWD, path.c_str(), path, m_nStop, counter, error);
        } else {
            ok = m_fnScan(path, m_pattern, m_nStop, counter, error);
        }
    } catch (const std::bad_alloc&) {
        error.emplace(FileCause::genericException, path);
    }
    count = counter.Count();
    if (ok && !Stopped()) {
        const std::lock_guard<std::mutex> lock(m_scannedLock);
        m_scanned.Remember(file, count);
    }
    return ok;
}
