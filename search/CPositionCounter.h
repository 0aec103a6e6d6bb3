#pragma once

#include "doc/IPositionSink.h"

#include <cstdint>

// Counts occurrences without keeping their positions: the memory stays the same however many
// there are.
class CPositionCounter : public IPositionSink {
public:
    [[nodiscard]] bool NeedsPositions() const override { return false; }
    void Append(const int64_t*, size_t nCount) override {
        m_nCount += static_cast<int64_t>(nCount);
    }

    [[nodiscard]] int64_t Count() const { return m_nCount; }

private:
    int64_t m_nCount = 0;
};
