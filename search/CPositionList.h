#pragma once

#include "doc/IPositionSink.h"

#include <cstdint>
#include <vector>

// Appends the occurrence positions to a list that the caller owns (the pending marks of the
// application, for example); what the list held before stays in front.
class CPositionList : public IPositionSink {
public:
    explicit CPositionList(std::vector<int64_t>& arPositions) : m_arPositions(arPositions) {}

    void Append(const int64_t* pPositions, size_t nCount) override {
        m_arPositions.insert(m_arPositions.end(), pPositions, pPositions + nCount);
    }

private:
    std::vector<int64_t>& m_arPositions;
};
