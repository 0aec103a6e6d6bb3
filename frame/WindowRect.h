#pragma once

// A window rectangle in screen pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The main window's rectangle at start from the stored "X", "Y", "CX", "CY" (any values, as a
// damaged or foreign profile holds them; CW_USEDEFAULT where a key is missing). A missing
// width or height gives the default size. The window gets at least the least size
// where the screen has room for it and never more than the screen's available area, and a
// stored position moves it as little as needed to lie wholly on that area. `bPlaced` is
// false when "X" or "Y" is missing: then the window system chooses the place.
struct WindowPlacement {
    WindowRect rect;
    bool bPlaced = false;
};

[[nodiscard]] WindowPlacement FitWindowRect(int x, int y, int cx, int cy, const WindowRect& screen,
                                            int minWidth, int minHeight, int defaultWidth,
                                            int defaultHeight);
