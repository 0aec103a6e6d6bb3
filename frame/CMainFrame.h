#pragma once

#include "dialogs/CDlgAltDar.h"
#include "doc/IDocFrame.h"
#include "frame/CCommandTable.h"
#include "frame/CRecentFileMenu.h"
#include "search/CDlgSearch.h"
#include "search/ISearchFrame.h"
#include "view/IViewFrame.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCompareCommand;
class CDlgFindInFile;
class CEditCommands;
class CFileError;
class CFindInFileCommand;
class CMyDlgBar1;
class CMyStatusBar;
class COverviewPane;
class CPyxwellView;
class CProfileStore;
class CPyxwellDoc;
class IFrameUi;

// The program's main window: the view, the toolbar, the position bar, the status bar and the
// handlers and enabling rules of the command table's commands. Page and mark commands move
// the document and then tell the view with an update hint; the position bar and the status
// bar show what the document reports.
class CMainFrame : public QMainWindow, public IDocFrame, public IViewFrame, public ISearchFrame {
    Q_OBJECT
public:
    // Builds the window with its bars, applies the window rectangle stored in the profile
    // and becomes the document's main window. The profile also holds the recent-file list
    // and the options that the bars, the view and the dialogs read.
    CMainFrame(CPyxwellDoc& doc, IFrameUi& ui, CProfileStore& profile, QWidget* parent = nullptr);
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
    void ShowSelection(const CSelection& selection) override;
    void ReportFileError(const CFileError& error) override;
    [[nodiscard]] bool IsFrameKey(QKeyCombination key) const override;

    // The one way files are opened: the unsaved-changes question, the open, the title and
    // the recent-file list.
    bool OpenDocumentFile(const std::string& path, OpenMarks marks = {}) override;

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
    // The view with the overview strip beside it.
    [[nodiscard]] COverviewPane* Overview() const { return m_pOverview; }
    [[nodiscard]] const CRecentFileList& RecentFiles() const { return m_pRecentMenu->Files(); }
    // The recent-file entries of the "Datei" menu, in menu order.
    [[nodiscard]] const std::vector<QAction*>& RecentFileActions() const {
        return m_pRecentMenu->Actions();
    }
    [[nodiscard]] CDlgSearch& SearchDialog() { return m_dlgSearch; }
    // The value inspector while its window exists, else nullptr.
    [[nodiscard]] CDlgAltDar* ValueInspector() const { return m_dlgAltDar; }
    // The search in the open file, once its command has made it; else nullptr.
    [[nodiscard]] CDlgFindInFile* FindDialog() const;
    // "Vergleichen mit ..." and what a comparison shows.
    [[nodiscard]] CCompareCommand& Compare() const { return *m_pCompare; }
    [[nodiscard]] CEditCommands& EditCommands() const { return *m_pEditCommands; }

    // Makes this the active window, restored if it was minimized.
    void ActivateFrame();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The bars are not offered for hiding by a context menu: the toolbar and the status bar
    // have their commands, and the position bar stays.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void BindCommands();
    void CreateToolBar();
    void CreatePositionBar();
    void UpdateTitle();
    // The position bar on a row of its own when it does not fit beside the toolbar, as the
    // bands of a rebar wrap; back beside it when it does.
    void FitBands();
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
    void OnAdressenHex();
    void OnAltDarstellung();
    void OnMarkierung();
    void OnMarkEinlesen();
    void OnMarkWegschreiben();
    void OnMarkAlleEntfernen();
    void OnSuchen();
    void OnPositionEingeben();
    void OnMarkErste();
    void OnMarkVorherige();
    void OnMarkNaechste();
    void OnMarkLetzte();

    // The enabling rule of "Markierung setzen oder entfernen"; the other rules are bound with
    // their commands.
    [[nodiscard]] bool IsHexCellFocused() const;

    CPyxwellDoc& m_doc;
    IFrameUi& m_ui;
    CProfileStore& m_profile;
    CMyDlgBar1* m_pDlgBar = nullptr;
    CMyStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    // The second band of the top area, beside the toolbar: it carries the position bar.
    QToolBar* m_pPositionBand = nullptr;
    CPyxwellView* m_pView = nullptr;
    COverviewPane* m_pOverview = nullptr;
    std::unique_ptr<CRecentFileMenu> m_pRecentMenu;
    // The widget of this window that had the focus last, the menu bar aside: while the menu
    // bar holds the keyboard it hands the focus back there.
    QPointer<QWidget> m_pLastFocus;
    // The file search; its window comes and goes. Destroyed before the frame's own widgets,
    // it stops and joins a running content pass first.
    CDlgSearch m_dlgSearch{this, m_profile, this};
    // The value inspector deletes itself when it is closed; the guard then reads nullptr.
    QPointer<CDlgAltDar> m_dlgAltDar;
    std::unique_ptr<CFindInFileCommand> m_pFindInFile;
    CCompareCommand* m_pCompare = nullptr;
    // The commands of the "Bearbeiten" menu.
    std::unique_ptr<CEditCommands> m_pEditCommands;
    // Last, so that it is gone, and with it the idle update and the key routing, before the
    // rest of the window goes.
    CCommandTable m_commands{*this};
};
