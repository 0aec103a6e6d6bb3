#include "overview/COverviewScan.h"

#include "overview/CByteHistogram.h"
#include "platform/CFileError.h"
#include "platform/CFileExtents.h"
#include "platform/CPosixFile.h"
#include "platform/ReadFully.h"
#include "task/CTaskContext.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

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
    void Work(CTaskContext& context);
    void SampleRow(int y, std::vector<unsigned char>& buffer);
    void RefineRow(int y, std::vector<unsigned char>& buffer, const CTaskContext& context);
    void Publish(int y, const CByteSummary& summary);
    // After a row: a file written since the start ends the run, its rows holding for neither
    // state of it. Answers whether it did.
    bool EndedByAChange(CTaskContext& context) const;
    // Ends the workers with the next row they take up and lets go of the file at once, though
    // a worker may be inside a read of it: its descriptor is made to stand for an empty file,
    // which ends every read that follows. Should that fail, the file goes with the workers.
    void Stop();
    [[nodiscard]] bool Stopped() const { return bStop.load(std::memory_order_acquire); }
    [[nodiscard]] bool Going(const CTaskContext& context) const {
        return !Stopped() && !context.StopRequested();
    }

    COverviewRows rows;
    bool bBackground = true;
    bool bRefine = true;
    CPosixFile file;
    CPosixFile::SStatus status;
    std::atomic<bool> bStop{false};
    std::atomic<int> nNextSample{0};
    std::atomic<int> nNextRefine{0};
    std::atomic<int> nSampled{0};
    // Rows already exact: refining passes them over, and a later sample of one is not handed
    // over.
    std::unique_ptr<std::atomic<bool>[]> abExact;
    CHandOver<SRow> handOver;
};

void COverviewScan::SRun::Stop() {
    bStop.store(true, std::memory_order_release);
    // No worker tells the window of rows after this returns.
    handOver.SetReadyFn({});
    const int empty = ::memfd_create("pyxwell-overview-stopped", MFD_CLOEXEC);
    if (empty >= 0) {
        ::dup3(empty, file.Fd(), O_CLOEXEC);
        ::close(empty);
    }
}

void COverviewScan::SRun::Publish(int y, const CByteSummary& summary) {
    if (Stopped())
        return;
    std::atomic<bool>& exact = abExact[static_cast<size_t>(y)];
    if (summary.IsExact())
        exact.store(true, std::memory_order_relaxed);
    else if (exact.load(std::memory_order_relaxed))
        return;
    handOver.Put({y, summary});
}

bool COverviewScan::SRun::EndedByAChange(CTaskContext& context) const {
    if (Stopped() || file.CurrentStatus() == status)
        return false;
    context.Report(ETaskOutcome::SourceChanged);
    context.RequestStop();
    return true;
}

void COverviewScan::SRun::Work(CTaskContext& context) {
    std::vector<unsigned char> buffer(READ_SIZE);
    const int nRows = rows.Rows();
    while (Going(context)) {
        const int y = nNextSample++;
        if (y >= nRows)
            break;
        SampleRow(y, buffer);
        ++nSampled;
        if (EndedByAChange(context))
            return;
    }
    if (bBackground)
        context.LowerPriority();
    while (bRefine && Going(context)) {
        const int y = nNextRefine++;
        if (y >= nRows)
            break;
        if (!abExact[static_cast<size_t>(y)].load(std::memory_order_relaxed))
            RefineRow(y, buffer, context);
        if (EndedByAChange(context))
            return;
    }
}

void COverviewScan::SRun::SampleRow(int y, std::vector<unsigned char>& buffer) {
    const int fd = file.Fd();
    const int64_t from = rows.RowStart(y);
    const int64_t to = rows.RowEnd(y);
    std::vector<SByteRange> extents;
    int64_t nData = 0;
    ForEachData(fd, from, to, SAMPLE_EXTENTS, [&](int64_t start, int64_t end) {
        extents.push_back({start, end - start});
        nData += end - start;
        return true;
    });
    CByteHistogram seen;
    if (nData <= READ_WHOLE) {
        for (const SByteRange& extent : extents) {
            if (ReadFully(fd, buffer.data(), static_cast<size_t>(extent.nLength), extent.nStart) !=
                extent.nLength)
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
            if (ReadFully(fd, buffer.data(), static_cast<size_t>(n), start) != n)
                return;
            seen.Add(buffer.data(), static_cast<size_t>(n));
        }
    }
    Publish(y, CByteSummary::Of(seen, static_cast<uint64_t>(nData),
                                static_cast<uint64_t>(to - from - nData)));
}

void COverviewScan::SRun::RefineRow(int y, std::vector<unsigned char>& buffer,
                                    const CTaskContext& context) {
    const int fd = file.Fd();
    const int64_t from = rows.RowStart(y);
    const int64_t to = rows.RowEnd(y);
    CByteHistogram seen;
    int64_t nData = 0;
    const bool bRead = ForEachData(fd, from, to, SIZE_MAX, [&](int64_t start, int64_t end) {
        for (int64_t pos = start; pos < end;) {
            if (!Going(context))
                return false;
            const auto n = static_cast<size_t>(std::min<int64_t>(end - pos, READ_SIZE));
            if (ReadFully(fd, buffer.data(), n, pos) != static_cast<ssize_t>(n))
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

COverviewScan::COverviewScan() : m_nThreads(CTask::DefaultWorkers(MAX_THREADS)) {}

COverviewScan::~COverviewScan() {
    Stop();
    JoinStopped(true);
}

bool COverviewScan::Start(const std::string& path, const COverviewRows& rows,
                          std::function<void()> fnReady) {
    Stop();
    m_rows = rows;
    m_pRun.reset();
    auto run = std::make_shared<SRun>();
    run->rows = rows;
    run->bBackground = m_bBackground;
    run->bRefine = m_bRefine;
    run->abExact = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(rows.Rows()));
    try {
        run->file.OpenRead(path);
    } catch (const CFileError&) {
        return false;
    }
    run->status = run->file.CurrentStatus();
    ::posix_fadvise(run->file.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Pages read through this descriptor only are the first to go when memory is short.
    ::posix_fadvise(run->file.Fd(), 0, 0, POSIX_FADV_NOREUSE);
    run->handOver.SetReadyFn(std::move(fnReady));
    m_pRun = run;
    m_pTask = std::make_unique<CTask>();
    m_pTask->Start({.name = "pyx-overview", .nWorkers = m_nThreads},
                   [run](CTaskContext& context) { run->Work(context); });
    return true;
}

void COverviewScan::Stop() {
    if (m_pRun)
        m_pRun->Stop();
    if (m_pTask) {
        m_pTask->Stop();
        m_stopped.push_back(std::move(m_pTask));
    }
    JoinStopped(false);
}

void COverviewScan::JoinStopped(bool bAll) {
    std::erase_if(m_stopped, [bAll](const std::unique_ptr<CTask>& task) {
        if (!bAll && !task->Finished())
            return false;
        task->Join();
        return true;
    });
}

bool COverviewScan::IsDone() const {
    return !m_pRun || m_pRun->Stopped() || !m_pTask || m_pTask->Finished();
}

bool COverviewScan::IsSampled() const {
    return IsDone() || m_pRun->nSampled.load() >= m_rows.Rows();
}

ETaskOutcome COverviewScan::Outcome() const {
    return m_pTask ? m_pTask->Outcome() : ETaskOutcome::Stopped;
}

bool COverviewScan::FileChanged() const {
    if (!m_pRun || m_pRun->Stopped())
        return false;
    return !(m_pRun->file.CurrentStatus() == m_pRun->status);
}

bool COverviewScan::Collect(std::vector<CByteSummary>& rows) {
    if (!m_pRun) {
        rows.assign(static_cast<size_t>(m_rows.Rows()), CByteSummary());
        return false;
    }
    rows.resize(static_cast<size_t>(m_rows.Rows()));
    m_arTaken.clear();
    if (!m_pRun->handOver.Take(m_arTaken))
        return false;
    bool bAny = false;
    for (const SRow& row : m_arTaken) {
        CByteSummary& at = rows[static_cast<size_t>(row.y)];
        // A sample that comes after the row was refined by another worker tells nothing new.
        if (at.IsExact() && !row.summary.IsExact())
            continue;
        at = row.summary;
        bAny = true;
    }
    return bAny;
}
