#pragma once

#include "app/CRecentFileList.h"
#include "app/IDocOpener.h"
#include "dialogs/CDlgAltDar.h"
#include "doc/IDocFrame.h"
#include "search/CDlgSearch.h"
#include "view/IViewFrame.h"

#include <QAction>
#include <QKeyCombination>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QToolBar>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFileError;
class CMyDlgBar1;
class CMyStatusBar;
class CPyxwellView;
class CPyxwellDoc;
class IFrameUi;

// The program's main window. It holds the command table: every command of the menu, the
// toolbar and the accelerator table is one action with its handler and its enabling rule.
// The rules are evaluated whenever the event loop goes idle and again just before a command
// runs, so a disabled command never runs. Page and mark commands move the document and then
// tell the view with an update hint; the position bar and the status bar show what the
// document reports.
class CMainFrame : public QMainWindow, public IDocFrame, public IViewFrame, public IDocOpener {
    Q_OBJECT
public:
    // Entries of the recent-file list in the "Datei" menu, and the characters their names
    // are shortened to.
    static constexpr size_t RECENT_FILES = 8;
    static constexpr size_t RECENT_NAME_LENGTH = 30;

    // Builds the window with its bars, applies the window rectangle stored in the profile
    // and becomes the document's main window.
    CMainFrame(CPyxwellDoc& doc, IFrameUi& ui, QWidget* parent = nullptr);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // What the document calls: the position bar and the status bar.
    void SetRange(int64_t first, int64_t length) override;
    void SetPosition(int64_t pos) override;
    [[nodiscard]] uint32_t GetPageSize() override;
    void EnableSlider(bool enable) override;
    void ShowLength(int64_t length) override;
    void ShowMarkCount(int64_t count) override;
    [[nodiscard]] bool IsSearchBusy() override;
    // What the view calls: the position under the mouse, -1 for none, and a page that could
    // not be read again after a resize.
    void ShowPosition(int64_t pos) override;
    void ReportFileError(const CFileError& error) override;

    // The one way files are opened: the unsaved-changes question, the open, the title and
    // the recent-file list.
    bool OpenDocumentFile(const std::string& path) override;

    // The position bar's request: with a file open, the document moves there (the bar is
    // not updated, it already shows the position) and the view shows the page.
    void OnDateiPosition(int64_t pos);

    // Evaluates every enabling rule and checked state now.
    void UpdateCommandUi();
    // Runs a command the way the menu, the toolbar and the keys do: only when its rule
    // allows it at this moment. False when it did not run.
    bool RunCommand(int id);

    [[nodiscard]] QAction* Action(int id) const;
    [[nodiscard]] QToolBar* ToolBar() const { return m_pToolBar; }
    [[nodiscard]] QToolBar* PositionBand() const { return m_pPositionBand; }
    [[nodiscard]] CMyDlgBar1* PositionBar() const { return m_pDlgBar; }
    [[nodiscard]] CMyStatusBar* StatusBar() const { return m_pStatusBar; }
    [[nodiscard]] CPyxwellView* View() const { return m_pView; }
    [[nodiscard]] const CRecentFileList& RecentFiles() const { return m_recentFiles; }
    // The recent-file entries of the "Datei" menu, in menu order.
    [[nodiscard]] const std::vector<QAction*>& RecentFileActions() const { return m_recentActions; }
    [[nodiscard]] CDlgSearch& SearchDialog() { return m_dlgSearch; }
    // The value inspector while its window exists, else nullptr.
    [[nodiscard]] CDlgAltDar* ValueInspector() const { return m_dlgAltDar; }

    // The window's normal rectangle and state into the profile; also done on close.
    void SaveWindowPlacement();
    // Makes this the active window, restored if it was minimized.
    void ActivateFrame();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The bars are not offered for hiding by a context menu: the toolbar and the status bar
    // have their commands, and the position bar stays.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    using Handler = void (CMainFrame::*)();
    using Rule = bool (CMainFrame::*)() const;

    // One record of the command table.
    struct SCommand {
        int id;
        const char* text;   // menu text, the key name after "\t"; nullptr: no menu item
        const char* string; // status prompt, then after "\n" the tooltip
        const char* keys;   // key sequences in portable form, ", " between several
        const char* icon;   // toolbar image name; nullptr: not on the toolbar
        Handler handler;    // nullptr: no part of the program handles it, always disabled
        Rule enabled;       // nullptr: always enabled
        Rule checked;       // nullptr: not a checked item
    };
    static const std::vector<SCommand>& Commands();
    static const SCommand* FindCommand(int id);

    // A key of the accelerator table and its command.
    struct SAccelerator {
        QKeyCombination key;
        int id;
        bool editing; // a clipboard or undo key
    };

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePositionBar();
    void LoadWindowRect();
    void UpdateTitle();
    void RebuildRecentMenu();
    [[nodiscard]] bool IsEnabled(const SCommand& command) const;
    [[nodiscard]] const SAccelerator* FindAccelerator(QKeyCombination key) const;
    [[nodiscard]] bool IsPositionBarField(const QObject* object) const;
    void OpenDroppedFiles(const QStringList& paths);

    // Moves the document to a request (MoveTo) or a real position (MoveToPosition) and shows
    // the page; a file error is reported after the view shows what the document holds.
    void MovePage(int64_t request, bool bUpdateBar);
    void MovePageTo(int64_t pos, bool bUpdateBar);
    void ShowMovedPage(bool (CPyxwellDoc::*move)(int64_t, bool), int64_t where, bool bUpdateBar);
    void GoToMark(int64_t request);
    void UpdateValueInspector(int64_t pos);

    // Handlers.
    void OnFileOpen();
    void OnFileSaveAs();
    void OnOpenRecentFile(size_t index);
    void OnAppExit();
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnAppAbout();
    void OnDateianfang();
    void OnDateiende();
    void OnNaechsteSeite();
    void OnVorherigeSeite();
    void OnParameter();
    void OnZeigePosition();
    void OnAltDarstellung();
    void OnMarkierung();
    void OnMarkEinlesen();
    void OnMarkWegschreiben();
    void OnMarkAlleEntfernen();
    void OnSuchen();
    void OnMarkErste();
    void OnMarkVorherige();
    void OnMarkNaechste();
    void OnMarkLetzte();

    // Enabling rules and checked states.
    [[nodiscard]] bool HasChanges() const;
    [[nodiscard]] bool CanMoveFirst() const;
    [[nodiscard]] bool CanMoveLast() const;
    [[nodiscard]] bool CanMoveNext() const;
    [[nodiscard]] bool CanMovePrev() const;
    [[nodiscard]] bool IsFileOpen() const;
    [[nodiscard]] bool HasMarks() const;
    [[nodiscard]] bool IsHexCellFocused() const;
    [[nodiscard]] bool HasFirstMark() const;
    [[nodiscard]] bool HasPrevMark() const;
    [[nodiscard]] bool HasNextMark() const;
    [[nodiscard]] bool HasLastMark() const;
    [[nodiscard]] bool IsToolBarShown() const;
    [[nodiscard]] bool IsStatusBarShown() const;
    [[nodiscard]] bool IsAltDarstellungShown() const;
    [[nodiscard]] bool IsSuchenShown() const;

    CPyxwellDoc& m_doc;
    IFrameUi& m_ui;
    CMyDlgBar1* m_pDlgBar = nullptr;
    CMyStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    // The second band of the top area, beside the toolbar: it carries the position bar.
    QToolBar* m_pPositionBand = nullptr;
    CPyxwellView* m_pView = nullptr;
    std::map<int, QAction*> m_actions;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    CRecentFileList m_recentFiles{RECENT_FILES};
    std::vector<SAccelerator> m_accelerators;
    // The widget of this window that had the focus last, the menu bar aside: while the menu
    // bar holds the keyboard it hands the focus back there.
    QPointer<QWidget> m_pLastFocus;
    QMetaObject::Connection m_idleConnection;
    // The file search; its window comes and goes. Destroyed before the frame's own widgets,
    // it stops and joins a running content pass first.
    CDlgSearch m_dlgSearch{this, this};
    // The value inspector deletes itself when it is closed; the guard then reads nullptr.
    QPointer<CDlgAltDar> m_dlgAltDar;
};
