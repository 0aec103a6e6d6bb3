#include "frame/WindowRect.h"

#include "app/CPyxwellApp.h"

#include <algorithm>
#include <cstdint>

namespace {

// One side: the length within [least, room] (least only where the room allows it), then the
// start moved onto [origin, origin + room - length]. 64-bit, so that no stored value overflows.
void FitSide(int stored, int length, int origin, int room, int least, int& outStart,
             int& outLength) {
    const int64_t space = std::max(room, 0);
    const int64_t fitted = std::clamp<int64_t>(length, std::min<int64_t>(least, space), space);
    const int64_t start =
        std::clamp<int64_t>(stored, origin, static_cast<int64_t>(origin) + space - fitted);
    outStart = static_cast<int>(start);
    outLength = static_cast<int>(fitted);
}

} // namespace

WindowPlacement FitWindowRect(int x, int y, int cx, int cy, const WindowRect& screen, int minWidth,
                              int minHeight, int defaultWidth, int defaultHeight) {
    WindowPlacement placement;
    placement.bPlaced = x != CW_USEDEFAULT && y != CW_USEDEFAULT;
    const bool bSized = cx != CW_USEDEFAULT && cy != CW_USEDEFAULT;
    const int width = bSized ? cx : defaultWidth;
    const int height = bSized ? cy : defaultHeight;
    FitSide(placement.bPlaced ? x : screen.x, width, screen.x, screen.width, minWidth,
            placement.rect.x, placement.rect.width);
    FitSide(placement.bPlaced ? y : screen.y, height, screen.y, screen.height, minHeight,
            placement.rect.y, placement.rect.height);
    return placement;
}
