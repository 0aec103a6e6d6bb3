#pragma once

#include <cstdint>

// The main window as the document sees it: the position bar, the status bar and whether the
// search dialog runs a content pass. The document has no frame before the main window exists
// and after it is gone; its display calls are then skipped.
class IDocFrame {
public:
    virtual ~IDocFrame() = default;
    // Position bar.
    virtual void SetRange(int64_t first, int64_t length) = 0;
    virtual void SetPosition(int64_t pos) = 0;
    // The page size typed into the position bar, or 0xFFFFFFFF when none is in use.
    [[nodiscard]] virtual uint32_t GetPageSize() = 0;
    virtual void EnableSlider(bool enable) = 0;
    // Status bar.
    virtual void ShowLength(int64_t length) = 0;
    virtual void ShowMarkCount(int64_t count) = 0;
    // Whether the search dialog's window exists and its state is not idle.
    [[nodiscard]] virtual bool IsSearchBusy() = 0;
};
