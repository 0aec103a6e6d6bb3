#pragma once

#include "platform/CFileError.h"
#include "doc/IPositionSink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Collects the occurrence positions that become marks (of an opened hit, or of the search in the
// open file), up to a limit. Beyond the limit, or when memory runs out, it drops what it holds,
// answers stop to the scan, and reports the overflow: the marks then stay as they were instead
// of the program failing.
//
// The positions are held in runs of RUN_POSITIONS, each mapped from the system on its own, not
// in one growing list: a list that doubles would hold up to twice the limit, and three times
// while it moves. The runs are joined into one list at the end, each given back to the system
// as soon as it is copied, so that the memory never exceeds the positions plus one run.
class CMarkCollector : public IPositionSink {
public:
    static constexpr size_t RUN_POSITIONS = size_t{1} << 20;

    explicit CMarkCollector(size_t nLimit);
    ~CMarkCollector() override;
    CMarkCollector(const CMarkCollector&) = delete;
    CMarkCollector& operator=(const CMarkCollector&) = delete;

    void Append(const int64_t* pPositions, size_t nCount) override;
    [[nodiscard]] bool Stopped() const override { return m_bOverflow; }

    // Runs `scan`, a content scan of `path` whose positions reach this collector, and answers
    // its file error, if any: a failure that names none is a general error on the path, and
    // running out of memory is an overflow, not an error. After an error or an overflow no
    // positions are kept.
    std::optional<CFileError> Collect(const std::string& path,
                                      const std::function<bool(std::optional<CFileError>&)>& scan);
    [[nodiscard]] bool Overflowed() const { return m_bOverflow; }
    // The positions collected so far, in the order they came, as one list; the collector holds
    // none afterwards. Empty after an overflow, and an overflow when the list finds no room.
    [[nodiscard]] std::vector<int64_t> TakePositions();
    // The memory that the collected positions take now, in bytes.
    [[nodiscard]] size_t HeldBytes() const;

    // The default limit: an eighth of the physical memory in positions, at least a million.
    [[nodiscard]] static size_t DefaultLimit();

private:
    // Memory of its own for RUN_POSITIONS positions, given back to the system when it goes.
    class CRun {
    public:
        CRun() = default;
        CRun(CRun&& other) noexcept;
        CRun& operator=(CRun&& other) noexcept;
        ~CRun();
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;

        // False when the system has no room.
        bool Allocate();
        [[nodiscard]] int64_t* Data() const { return m_pData; }
        void Release();

    private:
        int64_t* m_pData = nullptr;
    };

    // Drops what was collected; the scan is told to stop.
    void Overflow();
    void Drop();

    size_t m_nLimit;
    std::vector<CRun> m_arRuns;
    // Positions in the last run.
    size_t m_nInLast = 0;
    size_t m_nCount = 0;
    bool m_bOverflow = false;
};
