#pragma once

// Update hints: what the document, the frame, the parameters sheet and the view's own fields
// pass with UpdateAllViews, and what the view does with them. Any other value does nothing.
constexpr int HINT_PAGE_LOADED = 1;
constexpr int HINT_OPTIONS_CHANGED = 2;
constexpr int HINT_HEX_TYPED = 3;
constexpr int HINT_CHAR_TYPED = 4;
constexpr int HINT_SHOW_POSITION = 5;
constexpr int HINT_MOUSE_CELL = 6;
constexpr int HINT_TOGGLE_MARK = 7;
constexpr int HINT_MARKS_CHANGED = 8;
// Bytes changed outside typing (a paste, undo, redo): the view refills and keeps its focus.
constexpr int HINT_BYTES_CHANGED = 9;
