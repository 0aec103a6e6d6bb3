#pragma once

#include "doc/CPyxwellDoc.h"
#include "doc/IDocView.h"

#include <cstdint>
#include <vector>

// A second view of the document that only records the hints it gets. The document takes
// its page size from its first view, the main window's own.
class CHintRecorder : public IDocView {
public:
    explicit CHintRecorder(CPyxwellDoc& doc) : m_doc(doc) { m_doc.AddView(this); }
    ~CHintRecorder() override { m_doc.RemoveView(this); }
    CHintRecorder(const CHintRecorder&) = delete;
    CHintRecorder& operator=(const CHintRecorder&) = delete;

    [[nodiscard]] uint32_t GetPageBytes() const override { return 0; }
    void OnInitialUpdate() override {}
    void OnUpdate(int hint, void*) override { m_hints.push_back(hint); }

    std::vector<int> m_hints;

private:
    CPyxwellDoc& m_doc;
};
