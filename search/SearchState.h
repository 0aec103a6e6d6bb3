#pragma once

// Values of the search state word: a std::atomic<int> owned by the search dialog, written by
// the dialog and the content pass, and read by the content scan once before each block.
constexpr int SEARCH_IDLE = 0;     // no content pass; the dialog may close
constexpr int SEARCH_RUNNING = 1;  // the content pass is scanning
constexpr int SEARCH_STOPPING = 2; // a stop was requested; the pass has not ended yet
