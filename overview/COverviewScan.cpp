#include "overview/COverviewScan.h"

#include "overview/CByteHistogram.h"
#include "platform/CFileExtents.h"
#include "platform/ReadFully.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The idle class of the disk scheduler, for the calling thread (ioprio_set has no wrapper).
constexpr int IOPRIO_WHO_PROCESS = 1;
constexpr int IOPRIO_CLASS_IDLE = 3;
constexpr int IOPRIO_CLASS_SHIFT = 13;

// The calling thread runs only when the processor and the disk have nothing else to do: the
// window's thread and every other program come first.
void LowerPriority() {
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, IOPRIO_CLASS_IDLE << IOPRIO_CLASS_SHIFT);
}

// Calls fn(start, end) for each stretch of data in [from, to), in order, until it answers
// false; answers false then. After `maxExtents` stretches the rest counts as one.
template <class F> bool ForEachData(int fd, int64_t from, int64_t to, size_t maxExtents, F&& fn) {
    CFileExtents extents(fd, from, to);
    CFileExtents::SExtent extent;
    for (size_t n = 0; extents.Next(extent); ++n) {
        if (n + 1 >= maxExtents)
            return fn(extent.nStart, to);
        if (!fn(extent.nStart, extent.nEnd))
            return false;
    }
    return true;
}

} // namespace

struct COverviewScan::SRun {
    void Work();
    void SampleRow(int y, std::vector<unsigned char>& buffer);
    void RefineRow(int y, std::vector<unsigned char>& buffer);
    void Publish(int y, const CByteSummary& summary);
    [[nodiscard]] bool IsExact(int y);
    // Ends the workers with the next row they take up and lets go of the file at once, though
    // a worker may be inside a read of it: its descriptor is made to stand for an empty file,
    // which ends every read that follows. Should that fail, the file goes with the workers.
    void Stop();
    [[nodiscard]] bool Stopped() const { return bStop.load(std::memory_order_acquire); }

    COverviewRows rows;
    bool bBackground = true;
    bool bRefine = true;
    COwnedFd fd;
    int64_t nSize = 0;
    timespec mtime{};
    std::atomic<bool> bStop{false};
    std::atomic<int> nNextSample{0};
    std::atomic<int> nNextRefine{0};
    std::atomic<int> nSampled{0};
    std::atomic<int> nRunning{0};
    std::mutex mutex;
    // Guarded by mutex.
    std::vector<CByteSummary> arRows;
    std::vector<int> arChanged;
};

void COverviewScan::SRun::Stop() {
    {
        // Nothing is published after this.
        const std::lock_guard lock(mutex);
        bStop.store(true, std::memory_order_release);
    }
    if (fd.Get() < 0)
        return;
    const int empty = ::memfd_create("pyxwell-overview-stopped", MFD_CLOEXEC);
    if (empty >= 0) {
        ::dup3(empty, fd.Get(), O_CLOEXEC);
        ::close(empty);
    }
}

void COverviewScan::SRun::Publish(int y, const CByteSummary& summary) {
    const std::lock_guard lock(mutex);
    if (Stopped())
        return;
    CByteSummary& row = arRows[static_cast<size_t>(y)];
    // A sample that comes after the row was refined by another worker tells nothing new.
    if (row.IsExact() && !summary.IsExact())
        return;
    row = summary;
    arChanged.push_back(y);
}

void COverviewScan::SRun::Work() {
    std::vector<unsigned char> buffer(READ_SIZE);
    const int nRows = rows.Rows();
    while (!Stopped()) {
        const int y = nNextSample++;
        if (y >= nRows)
            break;
        SampleRow(y, buffer);
        ++nSampled;
    }
    if (bBackground)
        LowerPriority();
    while (bRefine && !Stopped()) {
        const int y = nNextRefine++;
        if (y >= nRows)
            break;
        if (!IsExact(y))
            RefineRow(y, buffer);
    }
    nRunning.fetch_sub(1, std::memory_order_acq_rel);
}

bool COverviewScan::SRun::IsExact(int y) {
    const std::lock_guard lock(mutex);
    return arRows[static_cast<size_t>(y)].IsExact();
}

void COverviewScan::SRun::SampleRow(int y, std::vector<unsigned char>& buffer) {
    const int file = fd.Get();
    const int64_t from = rows.RowStart(y);
    const int64_t to = rows.RowEnd(y);
    std::vector<SByteRange> extents;
    int64_t nData = 0;
    ForEachData(file, from, to, SAMPLE_EXTENTS, [&](int64_t start, int64_t end) {
        extents.push_back({start, end - start});
        nData += end - start;
        return true;
    });
    CByteHistogram seen;
    if (nData <= READ_WHOLE) {
        for (const SByteRange& extent : extents) {
            if (ReadFully(file, buffer.data(), static_cast<size_t>(extent.nLength),
                          extent.nStart) != extent.nLength)
                return;
            seen.Add(buffer.data(), static_cast<size_t>(extent.nLength));
        }
    } else {
        // Pieces centred on equal shares of the data, each inside one stretch of it.
        size_t e = 0;
        int64_t before = 0; // data bytes in the stretches before extents[e]
        for (int k = 0; k < SAMPLE_PIECES; ++k) {
            const int64_t at = nData / (2 * SAMPLE_PIECES) * (2 * k + 1);
            while (before + extents[e].nLength <= at)
                before += extents[e++].nLength;
            const SByteRange& extent = extents[e];
            const int64_t n = std::min(SAMPLE_PIECE, extent.nLength);
            const int64_t start = std::clamp(extent.nStart + (at - before) - SAMPLE_PIECE / 2,
                                             extent.nStart, extent.nStart + extent.nLength - n);
            if (ReadFully(file, buffer.data(), static_cast<size_t>(n), start) != n)
                return;
            seen.Add(buffer.data(), static_cast<size_t>(n));
        }
    }
    Publish(y, CByteSummary::Of(seen, static_cast<uint64_t>(nData),
                                static_cast<uint64_t>(to - from - nData)));
}

void COverviewScan::SRun::RefineRow(int y, std::vector<unsigned char>& buffer) {
    const int file = fd.Get();
    const int64_t from = rows.RowStart(y);
    const int64_t to = rows.RowEnd(y);
    CByteHistogram seen;
    int64_t nData = 0;
    const bool bRead = ForEachData(file, from, to, SIZE_MAX, [&](int64_t start, int64_t end) {
        for (int64_t pos = start; pos < end;) {
            if (Stopped())
                return false;
            const auto n = static_cast<size_t>(std::min<int64_t>(end - pos, READ_SIZE));
            if (ReadFully(file, buffer.data(), n, pos) != static_cast<ssize_t>(n))
                return false;
            seen.Add(buffer.data(), n);
            pos += static_cast<int64_t>(n);
        }
        nData += end - start;
        return true;
    });
    // A row that could not be read to its end keeps its sample.
    if (bRead)
        Publish(y, CByteSummary::Of(seen, static_cast<uint64_t>(nData),
                                    static_cast<uint64_t>(to - from - nData)));
}

COverviewScan::COverviewScan()
    : m_nThreads(
          std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_THREADS)) {}

COverviewScan::~COverviewScan() {
    Stop();
    JoinStopped(true);
}

bool COverviewScan::Start(const std::string& path, const COverviewRows& rows) {
    Stop();
    m_rows = rows;
    m_run = std::make_shared<SRun>();
    SRun& run = *m_run;
    run.rows = rows;
    run.bBackground = m_bBackground;
    run.bRefine = m_bRefine;
    run.arRows.assign(static_cast<size_t>(rows.Rows()), CByteSummary());
    run.fd = COwnedFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (run.fd.Get() < 0 || ::fstat(run.fd.Get(), &st) != 0) {
        run.fd.Close();
        return false;
    }
    run.nSize = st.st_size;
    run.mtime = st.st_mtim;
    if (S_ISREG(st.st_mode)) {
        ::posix_fadvise(run.fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        // Pages read through this descriptor only are the first to go when memory is short.
        ::posix_fadvise(run.fd.Get(), 0, 0, POSIX_FADV_NOREUSE);
    }
    run.nRunning.store(m_nThreads, std::memory_order_release);
    for (int i = 0; i < m_nThreads; ++i)
        m_workers.emplace_back(&SRun::Work, m_run);
    return true;
}

void COverviewScan::Stop() {
    if (m_run)
        m_run->Stop();
    for (std::thread& worker : m_workers)
        m_stopped.push_back({std::move(worker), m_run});
    m_workers.clear();
    JoinStopped(false);
}

void COverviewScan::JoinStopped(bool bAll) {
    std::erase_if(m_stopped, [bAll](SStopped& stopped) {
        if (!bAll && stopped.run->nRunning.load(std::memory_order_acquire) > 0)
            return false;
        stopped.worker.join();
        return true;
    });
}

bool COverviewScan::IsDone() const {
    return !m_run || m_run->Stopped() || m_run->nRunning.load(std::memory_order_acquire) == 0;
}

bool COverviewScan::IsSampled() const {
    return IsDone() || m_run->nSampled.load() >= m_rows.Rows();
}

bool COverviewScan::FileChanged() const {
    struct stat st {};
    if (!m_run || m_run->Stopped() || m_run->fd.Get() < 0 || ::fstat(m_run->fd.Get(), &st) != 0)
        return false;
    return st.st_size != m_run->nSize || st.st_mtim.tv_sec != m_run->mtime.tv_sec ||
           st.st_mtim.tv_nsec != m_run->mtime.tv_nsec;
}

bool COverviewScan::Collect(std::vector<CByteSummary>& rows) {
    if (!m_run) {
        rows.assign(static_cast<size_t>(m_rows.Rows()), CByteSummary());
        return false;
    }
    const std::lock_guard lock(m_run->mutex);
    rows.resize(m_run->arRows.size());
    for (int y : m_run->arChanged)
        rows[static_cast<size_t>(y)] = m_run->arRows[static_cast<size_t>(y)];
    const bool any = !m_run->arChanged.empty();
    m_run->arChanged.clear();
    return any;
}
