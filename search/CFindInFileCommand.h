#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CDlgFindInFile;
class CMyStatusBar;
class CPyxwellDoc;
class QWidget;

// The main window's side of "In Datei suchen": the dialog, made at the first use and kept
// hidden between uses so that it offers the last text, and what the positions it finds become.
class CFindInFileCommand {
public:
    // `goTo` shows the page at a file position, as the position bar does.
    using GoToHandler = std::function<void(int64_t pos)>;

    CFindInFileCommand(CPyxwellDoc& doc, CMyStatusBar& statusBar, QWidget& window,
                       GoToHandler goTo);
    CFindInFileCommand(const CFindInFileCommand&) = delete;
    CFindInFileCommand& operator=(const CFindInFileCommand&) = delete;

    void OnInDateiSuchen();

    // The dialog once the command has made it; else nullptr.
    [[nodiscard]] CDlgFindInFile* Dialog() const { return m_pDialog; }

private:
    // The positions found in the open file become its marks (or join them); the view goes to
    // the first at or after the page start, or round to the file's first. The status bar says
    // how many there are, until the next key or click.
    void ShowFound(std::vector<int64_t> positions, bool bReplace);

    CPyxwellDoc& m_doc;
    CMyStatusBar& m_statusBar;
    QWidget& m_window;
    GoToHandler m_fnGoTo;
    CDlgFindInFile* m_pDialog = nullptr;
};
