#pragma once

#include "view/CFieldRect.h"

#include <QRect>

// A field's rectangle as the toolkit takes it.
[[nodiscard]] inline QRect ToQRect(const CFieldRect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}
