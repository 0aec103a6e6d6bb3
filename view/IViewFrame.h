#pragma once

#include "edit/CSelection.h"

#include <QKeyCombination>

#include <cstdint>

class CFileError;

// The main window as the view and its fields see it.
class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // Shows the file position under the mouse in the status bar and the values there in the
    // value inspector; -1 empties both.
    virtual void ShowPosition(int64_t pos) = 0;
    // Shows the file length in the status bar again (after the display options changed).
    virtual void ShowLength(int64_t length) = 0;
    // Shows the start and the length of the chosen bytes in the status bar, nothing while
    // none are chosen.
    virtual void ShowSelection(const CSelection& /*selection*/) {}
    // A page that could not be read again after the window was resized: the error box with
    // the file error's German text. The view has shown the page the document kept.
    virtual void ReportFileError(const CFileError& /*error*/) {}
    // Whether the key belongs to one of the window's commands: such a key is the window's,
    // never a field's, whether its command is enabled at the moment or not.
    [[nodiscard]] virtual bool IsFrameKey(QKeyCombination key) const = 0;
};
