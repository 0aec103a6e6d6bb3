#pragma once

#include "frame/CCommandTable.h"
#include "view/IViewFrame.h"

#include <QKeyCombination>
#include <QKeySequence>

#include <algorithm>
#include <cstdint>
#include <vector>

// The main window as the view sees it: records every position and length it is shown, and
// takes the keys of the program's command table unless a test gives it others.
class CFakeViewFrame : public IViewFrame {
public:
    CFakeViewFrame() {
        for (const CCommandTable::SCommand& command : CCommandTable::Commands())
            for (const QKeySequence& key : CCommandTable::Keys(command))
                m_frameKeys.push_back(key[0]);
    }

    void ShowPosition(int64_t pos) override { m_positions.push_back(pos); }
    void ShowLength(int64_t length) override { m_lengths.push_back(length); }
    [[nodiscard]] bool IsFrameKey(QKeyCombination key) const override {
        return std::find(m_frameKeys.begin(), m_frameKeys.end(), key) != m_frameKeys.end();
    }

    std::vector<int64_t> m_positions;
    std::vector<int64_t> m_lengths;
    std::vector<QKeyCombination> m_frameKeys;
};
