#pragma once

// Values of the search state; the stop words that scans read before each block use the same
// values.
enum SearchState : int {
    SEARCH_IDLE = 0,     // no content pass; the dialog may close
    SEARCH_RUNNING = 1,  // the content pass is scanning
    SEARCH_STOPPING = 2, // a stop was requested; the pass has not ended yet
};

// The search state of the dialog: whether a content pass runs or is stopping, and whether the
// window stays open after a stopped pass. The pass itself has a stop word of its own.
class CSearchState {
public:
    // "Suchen" with a content criterion, once the walk has ended (the pass counts from its
    // start).
    void BeginPass();
    // "Abbrechen": a running pass stops and the window stays open.
    void Abbrechen();
    // The close box, WM_CLOSE or Escape: true when the window may go at once; otherwise a
    // running pass is asked to stop and the window goes when it has ended.
    bool CloseRequest();
    // The end of the pass: answers whether the window is to close now (the stop came from a
    // close request), and returns to idle.
    bool EndPass();

    [[nodiscard]] int State() const { return m_nState; }
    [[nodiscard]] bool IsIdle() const { return m_nState == SEARCH_IDLE; }

    // Only the window's thread reads and writes them.
    int m_nState = SEARCH_IDLE;
    bool m_bStayOpen = false;
};
