/*
 * Gathers int64 positions into fixed-size runs, each mapped separately, up to a limit, and then
 * joins them into one vector. Append fills the last run and maps a new one when it is full.
 * Passing the limit or failing any allocation calls Overflow, which sets a lasting stop flag and
 * drops every run. Collect wraps a scan: running out of memory becomes an overflow, and any other
 * failure drops the positions and answers an error. TakePositions comes after the scan and
 * releases each run as soon as it is copied.
 */
#include "doc/CMarkCollector.h"

#include "platform/PhysicalMemory.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {

constexpr size_t MIN_MARK_LIMIT = 1000000;
constexpr size_t MEMORY_SHARE = 8;
constexpr size_t RUN_BYTES = CMarkCollector::RUN_POSITIONS * sizeof(int64_t);

} // namespace

// A mapping rather than the allocator: freed memory of the allocator's own heap may stay with
// the process, and the runs must go back to the system while the joined list fills.
bool CMarkCollector::CRun::Allocate() {
    void* p =
        ::mmap(nullptr, RUN_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not nullptr.
    if (p == MAP_FAILED)
        return false;
    m_pData = static_cast<int64_t*>(p);
    return true;
}

CMarkCollector::CRun::CRun(CRun&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)) {}

CMarkCollector::CRun& CMarkCollector::CRun::operator=(CRun&& other) noexcept {
    if (this != &other) {
        // The mapping held so far is released before another is taken over, so it is not lost.
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
    }
    return *this;
}

CMarkCollector::CRun::~CRun() {
    Release();
}

void CMarkCollector::CRun::Release() {
    if (m_pData != nullptr)
        ::munmap(m_pData, RUN_BYTES);
    m_pData = nullptr;
}

CMarkCollector::CMarkCollector(size_t nLimit) : m_nLimit(nLimit) {}

CMarkCollector::~CMarkCollector() = default;

void CMarkCollector::Append(const int64_t* pPositions, size_t nCount) {
    if (m_bOverflow || pPositions == nullptr)
        return;
    // This is the room left, computed without adding to m_nCount, so it cannot wrap. Example:
    // limit 10 and count 8 leave room 2, so nCount 3 overflows.
    if (nCount > m_nLimit - std::min(m_nLimit, m_nCount)) {
        Overflow();
        return;
    }
    try {
        while (nCount > 0) {
            if (m_arRuns.empty() || m_nInLast == RUN_POSITIONS) {
                CRun run;
                if (!run.Allocate()) {
                    Overflow();
                    return;
                }
                m_arRuns.push_back(std::move(run));
                m_nInLast = 0;
            }
            // Example: m_nInLast 1048000 of 1048576 and nCount 1000 give n 576; the next pass maps
            // a new run for the other 424.
            const size_t n = std::min(nCount, RUN_POSITIONS - m_nInLast);
            std::copy_n(pPositions, n, m_arRuns.back().Data() + m_nInLast);
            m_nInLast += n;
            m_nCount += n;
            pPositions += n;
            nCount -= n;
        }
    } catch (const std::bad_alloc&) {
        Overflow();
    }
}

void CMarkCollector::Overflow() {
    m_bOverflow = true;
    Drop();
}

void CMarkCollector::Drop() {
    // Swapping with an empty vector frees its capacity as well; the CRun destructors unmap.
    std::vector<CRun>().swap(m_arRuns);
    m_nInLast = 0;
    m_nCount = 0;
}

std::vector<int64_t> CMarkCollector::TakePositions() {
    std::vector<int64_t> positions;
    try {
        positions.reserve(m_nCount);
    } catch (const std::bad_alloc&) {
        Overflow();
        return positions;
    }
    for (size_t i = 0; i < m_arRuns.size(); ++i) {
        // Only the last run can be partly filled.
        const size_t n = i + 1 == m_arRuns.size() ? m_nInLast : RUN_POSITIONS;
        const int64_t* data = m_arRuns[i].Data();
        positions.insert(positions.end(), data, data + n);
        // Unmapping here keeps the peak at the joined list plus one run.
        m_arRuns[i].Release();
    }
    Drop();
    return positions;
}

size_t CMarkCollector::HeldBytes() const {
    return m_arRuns.size() * RUN_BYTES;
}

std::optional<CFileError>
CMarkCollector::Collect(const std::string& path,
                        const std::function<bool(std::optional<CFileError>&)>& scan) {
    std::optional<CFileError> error;
    try {
        if (scan(error))
            return std::nullopt;
    } catch (const std::bad_alloc&) {
        Overflow();
        return std::nullopt;
    }
    // A file that failed part-way gives no marks, whatever was found before the failure.
    Drop();
    if (!error)
        error.emplace(FileCause::genericException, path);
    return error;
}

size_t CMarkCollector::DefaultLimit() {
    // Memory the system does not tell gives the least limit.
    return std::max(MIN_MARK_LIMIT,
                    static_cast<size_t>(PhysicalMemory() / MEMORY_SHARE / sizeof(int64_t)));
}
