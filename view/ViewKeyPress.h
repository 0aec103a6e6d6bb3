#pragma once

#include "view/CViewKeys.h"

class QKeyEvent;

// A key event as the view's key rules see it: the toolkit's key numbers, its modifiers, the
// text, and whether the platform counts the key among its editing shortcuts.
[[nodiscard]] CViewKeys::SKeyPress ViewKeyPress(const QKeyEvent* e);
