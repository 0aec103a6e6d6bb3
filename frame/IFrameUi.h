#pragma once

#include "doc/IDocUi.h"

#include <string>

// The document's dialogs and message boxes, and those the main window needs besides. The
// program hands in the real ones; tests hand in fakes, so that no test waits on a modal
// window.
class IFrameUi : public IDocUi {
public:
    // The "Öffnen" dialog for a data file. False when cancelled.
    virtual bool AskOpenPath(std::string& chosen) = 0;
};
