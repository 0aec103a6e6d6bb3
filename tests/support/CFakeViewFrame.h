#pragma once

#include "view/IViewFrame.h"

#include <cstdint>
#include <vector>

// The main window as the view sees it: records every position and length it is shown.
class CFakeViewFrame : public IViewFrame {
public:
    void ShowPosition(int64_t pos) override { m_positions.push_back(pos); }
    void ShowLength(int64_t length) override { m_lengths.push_back(length); }

    std::vector<int64_t> m_positions;
    std::vector<int64_t> m_lengths;
};
