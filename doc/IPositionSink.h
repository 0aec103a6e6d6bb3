#pragma once

#include <cstddef>
#include <cstdint>

// Receives the occurrence positions of a content scan: over all calls they are increasing and
// each is given once.
class IPositionSink {
public:
    virtual ~IPositionSink() = default;

    // A sink that only counts answers false; the scan then passes nullptr with the number of
    // new occurrences and never builds the positions.
    [[nodiscard]] virtual bool NeedsPositions() const { return true; }
    virtual void Append(const int64_t* pPositions, size_t nCount) = 0;
    // True ends the scan before its next block, as a stop request does: the scan answers
    // success with what it found so far.
    [[nodiscard]] virtual bool Stopped() const { return false; }
    // Every start before nUpTo has been examined: the scan's progress, increasing.
    virtual void Scanned(int64_t /*nUpTo*/) {}
};
