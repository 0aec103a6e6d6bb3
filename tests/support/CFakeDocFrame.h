#pragma once

#include "doc/CPyxwellDoc.h"
#include "doc/IDocFrame.h"

#include <cstdint>
#include <vector>

// The main window as the document sees it: keeps what the bars were last told, every mark
// count in order, and answers the typed page size and the search state as the test sets them.
class CFakeDocFrame : public IDocFrame {
public:
    void SetRange(int64_t first, int64_t length) override {
        m_nRangeFirst = first;
        m_nRangeLength = length;
    }
    void SetPosition(int64_t pos) override {
        m_nPosition = pos;
        ++m_nSetPositionCalls;
    }
    uint32_t GetPageSize() override { return m_nPageSize; }
    void EnableSlider(bool enable) override { m_bSliderEnabled = enable; }
    void ShowLength(int64_t length) override { m_nShownLength = length; }
    void ShowMarkCount(int64_t count) override {
        m_nMarkCount = count;
        m_counts.push_back(count);
    }
    bool IsSearchBusy() override { return m_bSearchBusy; }

    uint32_t m_nPageSize = NO_PAGE_SIZE;
    bool m_bSearchBusy = false;
    int64_t m_nRangeFirst = -1;
    int64_t m_nRangeLength = -1;
    int64_t m_nPosition = -1;
    int m_nSetPositionCalls = 0;
    bool m_bSliderEnabled = false;
    int64_t m_nShownLength = -1;
    int64_t m_nMarkCount = -1;
    std::vector<int64_t> m_counts; // every count shown, in order
};
