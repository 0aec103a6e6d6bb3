#pragma once

#include <cstdint>

// A view of the document: it tells the page size and reacts to update hints.
class IDocView {
public:
    virtual ~IDocView() = default;
    // Bytes per page: lines times bytes per line.
    [[nodiscard]] virtual uint32_t GetPageBytes() const = 0;
    // Called after a file was opened or an empty document was made.
    virtual void OnInitialUpdate() = 0;
    virtual void OnUpdate(int hint, void* pHint) = 0;
};
