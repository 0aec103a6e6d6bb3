#pragma once

#include "doc/CPyxwellDoc.h"
#include "doc/IDocView.h"

#include <cstdint>
#include <functional>
#include <vector>

// A view of the document with a page size of its own that records the hints it gets.
class CFakeDocView : public IDocView {
public:
    CFakeDocView() = default;
    // Registered with `doc` for its lifetime, after the views it already has: the document
    // takes its page size from its first view.
    explicit CFakeDocView(CPyxwellDoc& doc) : m_pRegistered(&doc) { doc.AddView(this); }
    ~CFakeDocView() override {
        if (m_pRegistered != nullptr)
            m_pRegistered->RemoveView(this);
    }
    CFakeDocView(const CFakeDocView&) = delete;
    CFakeDocView& operator=(const CFakeDocView&) = delete;

    [[nodiscard]] uint32_t GetPageBytes() const override {
        return m_fnPageBytes ? m_fnPageBytes() : m_nPageBytes;
    }
    void OnInitialUpdate() override {
        ++m_nInitialUpdates;
        if (m_pLoadDoc != nullptr)
            m_pLoadDoc->MoveTo(POS_FIRST, true);
    }
    void OnUpdate(int hint, void* pHint) override {
        m_hints.push_back(hint);
        if (m_fnUpdate)
            m_fnUpdate(hint, pHint);
    }

    uint32_t m_nPageBytes = 16;
    // Set: the initial update loads the document's first page, as the real view's does.
    CPyxwellDoc* m_pLoadDoc = nullptr;
    // Set: the page size is asked for and the hints are handed on, as a view over real fields
    // does.
    std::function<uint32_t()> m_fnPageBytes;
    std::function<void(int, void*)> m_fnUpdate;
    int m_nInitialUpdates = 0;
    std::vector<int> m_hints;

private:
    CPyxwellDoc* m_pRegistered = nullptr;
};
