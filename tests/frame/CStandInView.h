#pragma once

#include "doc/CPyxwellDoc.h"
#include "doc/IDocView.h"

#include <cstdint>
#include <vector>

// A view of a fixed page size that records the hints it gets; it loads the first page on
// the initial update as the real view does.
class CStandInView : public IDocView {
public:
    explicit CStandInView(CPyxwellDoc& doc, uint32_t pageBytes)
        : m_doc(doc), m_nPageBytes(pageBytes) {
        m_doc.AddView(this);
    }
    ~CStandInView() override { m_doc.RemoveView(this); }
    CStandInView(const CStandInView&) = delete;
    CStandInView& operator=(const CStandInView&) = delete;

    [[nodiscard]] uint32_t GetPageBytes() const override { return m_nPageBytes; }
    void OnInitialUpdate() override { m_doc.MoveTo(POS_FIRST, true); }
    void OnUpdate(int hint, void*) override { m_hints.push_back(hint); }

    std::vector<int> m_hints;

private:
    CPyxwellDoc& m_doc;
    uint32_t m_nPageBytes;
};
