/*
 * Gathers the positions a scan reports into the caller's vector, up to a limit. Once a batch would
 * pass the limit, or an allocation fails, the vector's memory is freed and Stopped answers true,
 * so the scan ends. Collect runs the scan and turns a failure into a file error.
 */
#include "search/CMarkCollector.h"

#include "platform/PhysicalMemory.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t MIN_MARK_LIMIT = 1000000;
constexpr size_t MEMORY_SHARE = 8;

} // namespace

CMarkCollector::CMarkCollector(std::vector<int64_t>& arMarks, size_t nLimit)
    : m_arMarks(arMarks), m_nLimit(nLimit) {}

void CMarkCollector::Append(const int64_t* pPositions, size_t nCount) {
    // After an overflow, every later batch is ignored.
    if (m_bOverflow || pPositions == nullptr)
        return;
    // The room left is clamped at zero; a batch larger than the room is dropped whole, not in
    // part.
    if (nCount > m_nLimit - std::min(m_nLimit, m_arMarks.size())) {
        Overflow();
        return;
    }
    try {
        m_arMarks.insert(m_arMarks.end(), pPositions, pPositions + nCount);
    } catch (const std::bad_alloc&) {
        Overflow();
    }
}

void CMarkCollector::Overflow() {
    m_bOverflow = true;
    // Swapping with an empty vector frees the capacity too, which clear would keep.
    std::vector<int64_t>().swap(m_arMarks);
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
    if (!error)
        error.emplace(FileCause::genericException, path);
    return error;
}

size_t CMarkCollector::DefaultLimit() {
    // Memory the system does not tell gives the least limit.
    return std::max(MIN_MARK_LIMIT,
                    static_cast<size_t>(PhysicalMemory() / MEMORY_SHARE / sizeof(int64_t)));
}
