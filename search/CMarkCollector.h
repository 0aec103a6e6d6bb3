#pragma once

#include "search/IPositionSink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Collects the occurrence positions that become the marks of an opened hit, up to a limit.
// Beyond the limit, or when memory runs out, it drops what it holds, stops the scan through
// the state word, and reports the overflow: the file is then opened without marks instead of
// the program failing.
class CMarkCollector : public IPositionSink {
public:
    CMarkCollector(std::vector<int64_t>& arMarks, size_t nLimit, std::atomic<int>& state);

    void Append(const int64_t* pPositions, size_t nCount) override;
    // Called when memory ran out elsewhere in the scan.
    void Overflow();
    [[nodiscard]] bool Overflowed() const { return m_bOverflow; }

    // The default limit: an eighth of the physical memory in positions, at least a million.
    [[nodiscard]] static size_t DefaultLimit();

private:
    std::vector<int64_t>& m_arMarks;
    size_t m_nLimit;
    std::atomic<int>& m_state;
    bool m_bOverflow = false;
};
