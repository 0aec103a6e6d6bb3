#pragma once

#include "doc/OpenMarks.h"

#include <string>

// The main window as the search dialog sees it. OpenDocumentFile is the window's one way of
// opening files (open dialog, recent files, dropped files, the file search): the
// unsaved-changes question, the open, the title and the recent-file list. The file gets `marks`
// as it opens. When the path names the file already open, the main window is activated; found
// positions in `marks` then replace its marks, and the view goes to the first of them.
class ISearchFrame {
public:
    virtual ~ISearchFrame() = default;
    // False when the user cancelled the unsaved-changes question.
    virtual bool OpenDocumentFile(const std::string& path, OpenMarks marks = {}) = 0;
};
