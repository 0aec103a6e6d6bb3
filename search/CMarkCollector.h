#pragma once

#include "platform/CFileError.h"
#include "search/IPositionSink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Collects the occurrence positions that become the marks of an opened hit, up to a limit.
// Beyond the limit, or when memory runs out, it drops what it holds, answers stop to the scan,
// and reports the overflow: the file is then opened without marks instead of the program
// failing.
class CMarkCollector : public IPositionSink {
public:
    CMarkCollector(std::vector<int64_t>& arMarks, size_t nLimit);

    void Append(const int64_t* pPositions, size_t nCount) override;
    [[nodiscard]] bool Stopped() const override { return m_bOverflow; }
    // Runs `scan`, a content scan of `path` whose positions reach this collector, and answers
    // its file error, if any: a failure that names none is a general error on the path, and
    // running out of memory is an overflow, not an error.
    std::optional<CFileError> Collect(const std::string& path,
                                      const std::function<bool(std::optional<CFileError>&)>& scan);
    [[nodiscard]] bool Overflowed() const { return m_bOverflow; }

    // The default limit: an eighth of the physical memory in positions, at least a million.
    [[nodiscard]] static size_t DefaultLimit();

private:
    // Drops what was collected; the scan is told to stop.
    void Overflow();

    std::vector<int64_t>& m_arMarks;
    size_t m_nLimit;
    bool m_bOverflow = false;
};
