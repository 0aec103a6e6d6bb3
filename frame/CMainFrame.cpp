/*
 * The program's main window. It builds the menus, the toolbar, the position bar, the status bar,
 * the view inside the overview pane, and the comparison, editing and find-in-file helpers; it
 * binds a handler and an enabling rule to each command, and answers the document's and the view's
 * calls about positions, lengths, marks and errors. Every change of page goes through
 * ShowMovedPage, which moves the document, refreshes all views and only then reports a file error.
 * The focusChanged hook records the last focused widget, so commands still find the hex cell while
 * the menu bar holds the keyboard. Closing asks about unsaved changes and writes the placement and
 * the recent list in one profile batch.
 */
#include "frame/CMainFrame.h"

#include "app/AppTitle.h"
#include "app/ProfileKeys.h"
#include "app/CVersionInfo.h"
#include "compare/CCompareCommand.h"
#include "dialogs/CAboutDlg.h"
#include "search/CFindInFileCommand.h"
#include "dialogs/CSheetParam.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "edit/CEditCommands.h"
#include "frame/CFramePlacement.h"
#include "frame/CMyDlgBar1.h"
#include "frame/CMyStatusBar.h"
#include "frame/CommandIds.h"
#include "ui/DecodePath.h"
#include "frame/IFrameUi.h"
#include "overview/COverviewPane.h"
#include "platform/CFileError.h"
#include "platform/CProfileStore.h"
#include "view/CPyxwellView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QResizeEvent>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

const QString UNTITLED = QStringLiteral("Unbenannt");
constexpr int MIN_WIDTH = 474;
constexpr int MIN_HEIGHT = 300;

} // namespace

void CMainFrame::BindCommands() {
    using F = CMainFrame;
    using Rule = CCommandTable::Rule;
    // Turns a member function pointer into a handler that calls it on this frame.
    const auto run = [this](void (F::*handler)()) -> CCommandTable::Handler {
        return [this, handler] { (this->*handler)(); };
    };
    const Rule open = [this] { return m_doc.IsOpen(); };
    const Rule marks = [this] { return m_doc.IsOpen() && m_doc.GetMarkCount() > 0; };
    // One rule per direction; the request code goes to the document unchanged.
    const auto can = [this](int64_t request) -> Rule {
        return [this, request] { return m_doc.CanMove(request); };
    };
    const auto mark = [this](int64_t request) -> Rule {
        // A null position only asks whether such a mark exists.
        return [this, request] { return m_doc.FindMark(request, nullptr); };
    };
    struct SBinding {
        int id;
        CCommandTable::Handler handler;
        Rule enabled;
        Rule checked;
    };
    // An empty enabling rule means always enabled, and an empty checked rule means an item without
    // a check mark. Entries using m_pOverview, m_pCompare or m_pFindInFile refer to members made
    // further down; these are dereferenced only when a rule or handler runs, and idle evaluation
    // starts last in the constructor.
    const SBinding bindings[] = {
        {ID_FILE_OPEN, run(&F::OnFileOpen), {}, {}},
        {ID_FILE_SAVE_AS, run(&F::OnFileSaveAs), [this] { return m_doc.HasChanges(); }, {}},
        {ID_SUCHEN, run(&F::OnSuchen), {}, [this] { return m_dlgSearch.IsWindow(); }},
        {ID_PARAMETER, run(&F::OnParameter), {}, {}},
        {ID_APP_EXIT, run(&F::OnAppExit), {}, {}},
        {ID_VIEW_TOOLBAR, run(&F::OnViewToolBar), {}, [this] { return !m_pToolBar->isHidden(); }},
        {ID_VIEW_STATUS_BAR,
         run(&F::OnViewStatusBar),
         {},
         [this] { return !m_pStatusBar->isHidden(); }},
        {ID_UEBERSICHT,
         [this] { m_pOverview->ToggleStrip(); },
         {},
         [this] { return m_pOverview->IsStripShown(); }},
        {ID_ADRESSEN_HEX,
         run(&F::OnAdressenHex),
         {},
         [this] { return m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0) != 0; }},
        {ID_ZEIGE_POSITION, run(&F::OnZeigePosition), open, {}},
        {ID_ALT_DARSTELLUNG,
         run(&F::OnAltDarstellung),
         {},
         [this] { return m_dlgAltDar && m_dlgAltDar->isVisible(); }},
        {ID_DATEIANFANG, run(&F::OnDateianfang), can(POS_FIRST), {}},
        {ID_VORHERIGE_SEITE, run(&F::OnVorherigeSeite), can(POS_PREV), {}},
        {ID_NAECHSTE_SEITE, run(&F::OnNaechsteSeite), can(POS_NEXT), {}},
        {ID_DATEIENDE, run(&F::OnDateiende), can(POS_LAST), {}},
        {ID_MARKIERUNG, run(&F::OnMarkierung), [this] { return IsHexCellFocused(); }, {}},
        {ID_MARK_ALLE_ENTFERNEN, run(&F::OnMarkAlleEntfernen), marks, {}},
        {ID_MARK_ERSTE, run(&F::OnMarkErste), mark(POS_FIRST), {}},
        {ID_MARK_VORHERIGE, run(&F::OnMarkVorherige), mark(POS_PREV), {}},
        {ID_MARK_NAECHSTE, run(&F::OnMarkNaechste), mark(POS_NEXT), {}},
        {ID_MARK_LETZTE, run(&F::OnMarkLetzte), mark(POS_LAST), {}},
        {ID_MARK_WEGSCHREIBEN, run(&F::OnMarkWegschreiben), marks, {}},
        {ID_MARK_EINLESEN, run(&F::OnMarkEinlesen), open, {}},
        {ID_APP_ABOUT, run(&F::OnAppAbout), {}, {}},
        {ID_POSITION_EINGEBEN, run(&F::OnPositionEingeben), {}, {}},
        {ID_IN_DATEI_SUCHEN, [this] { m_pFindInFile->OnInDateiSuchen(); }, open, {}},
        {ID_VERGLEICHEN, [this] { m_pCompare->OnVergleichen(); }, open, {}},
        {ID_VERGLEICH_BEENDEN,
         [this] { m_pCompare->OnVergleichBeenden(); },
         [this] { return m_pCompare->IsActive(); },
         {}},
    };
    for (const SBinding& b : bindings)
        m_commands.Bind(b.id, b.handler, b.enabled, b.checked);
    // File errors that end a handler are shown through the UI object.
    m_commands.SetErrorHandler([this](const CFileError& error) { m_ui.ReportFileError(error); });
    // In the position bar's two fields, the clipboard and undo keys stay with the field.
    m_commands.SetEditingField(
        [this](const QObject* object) { return IsPositionBarField(object); });
}

CMainFrame::CMainFrame(CPyxwellDoc& doc, IFrameUi& ui, CProfileStore& profile, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_ui(ui), m_profile(profile) {
    Q_INIT_RESOURCE(pyxwell);
    QIcon appIcon;
    // One image per common icon size; Qt picks the nearest one for each use.
    for (int size : {16, 32, 48, 64, 128, 256})
        appIcon.addFile(QStringLiteral(":/appicon/pyxwell-%1.png").arg(size), QSize(size, size));
    setWindowIcon(appIcon);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);

    // Order matters here: FillToolBar needs the status bar for its prompts, and the bindings'
    // rules refer to both bars.
    m_commands.CreateMenus();
    m_pStatusBar = new CMyStatusBar(m_profile, this);
    setStatusBar(m_pStatusBar);
    CreateToolBar();
    CreatePositionBar();
    BindCommands();

    m_pView = new CPyxwellView(m_doc, m_profile, this, this);
    m_pOverview = new COverviewPane(m_doc, m_profile, m_pView, this);
    m_pOverview->SetGoToHandler([this](int64_t pos) { MovePageTo(pos, true); });
    // Goes through RunCommand, so the page buttons obey the same enabling rule as the menu.
    m_pOverview->SetPageHandler(
        [this](bool bNext) { RunCommand(bNext ? ID_NAECHSTE_SEITE : ID_VORHERIGE_SEITE); });
    setCentralWidget(m_pOverview);
    m_pCompare = new CCompareCommand(m_doc, m_ui, *this, *m_pStatusBar, *m_pView);
    // Each change of the comparison replaces the overview's difference highlights.
    connect(m_pCompare, &CCompareCommand::Changed, m_pOverview, [this] {
        m_pOverview->SetHighlights(COverviewStrip::EHighlight::Difference,
                                   m_pCompare->Comparison().DifferenceRanges());
    });
    m_pEditCommands = std::make_unique<CEditCommands>(m_doc, *m_pView, m_ui, m_profile, *this);
    m_pEditCommands->Bind(m_commands);
    m_pFindInFile = std::make_unique<CFindInFileCommand>(
        m_doc, *m_pStatusBar, *this, [this](int64_t pos) { MovePageTo(pos, true); });

    // The status bar starts at zero before any document is open.
    ShowPosition(0);
    ShowLength(0);
    ShowMarkCount(0);
    setAcceptDrops(true);

    m_pRecentMenu = std::make_unique<CRecentFileMenu>(
        m_commands, m_ui, m_profile, [this](const std::string& path) { OpenDocumentFile(path); });
    // Done after both bars exist, because their size hints give the width that the default size
    // must allow.
    CFramePlacement(m_profile).Restore(*this, m_pToolBar->sizeHint().width() +
                                                  m_pPositionBand->sizeHint().width());
    UpdateTitle();

    // The document calls back into this frame until the destructor clears it.
    m_doc.SetFrame(this);
    // The menu bar is skipped, so m_pLastFocus keeps the widget the keys will return to.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == this && now != menuBar())
            m_pLastFocus = now;
    });
    // Done last, so no rule is evaluated before every member it uses exists.
    m_commands.StartIdleUpdate();
}

CMainFrame::~CMainFrame() {
    // The window is hidden and its children destroyed after this body: the focus leaving the
    // position field then must not reach a frame that is gone.
    m_pDlgBar->SetPositionHandler(nullptr);
    m_pDlgBar->SetEscapeHandler(nullptr);
    // The document must not call a frame that is being destroyed.
    m_doc.SetFrame(nullptr);
}

void CMainFrame::CreateToolBar() {
    // Fixed to the top area and not floatable, so FitBands only has to handle one row or two.
    m_pToolBar = new QToolBar(QStringLiteral("Symbolleiste"), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setFloatable(false);
    m_pToolBar->setAllowedAreas(Qt::TopToolBarArea);
    m_commands.FillToolBar(m_pToolBar, m_pStatusBar);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

void CMainFrame::CreatePositionBar() {
    m_pPositionBand = new QToolBar(QStringLiteral("Positionsleiste"), this);
    m_pPositionBand->setObjectName(QStringLiteral("PositionBand"));
    m_pPositionBand->setFloatable(false);
    m_pPositionBand->setAllowedAreas(Qt::TopToolBarArea);
    m_pDlgBar = new CMyDlgBar1(m_pPositionBand);
    m_pDlgBar->InitPageSizeOption();
    m_pDlgBar->SetPositionHandler([this](int64_t pos) { OnDateiPosition(pos); });
    m_pDlgBar->SetEscapeHandler([this] { m_pView->setFocus(Qt::OtherFocusReason); });
    // Files dropped on the bar's fields are files to open, not text to insert.
    m_pDlgBar->PositionField()->setAcceptDrops(false);
    m_pDlgBar->PageSizeField()->setAcceptDrops(false);
    m_pPositionBand->addWidget(m_pDlgBar);
    addToolBar(Qt::TopToolBarArea, m_pPositionBand);
}

void CMainFrame::UpdateTitle() {
    // A document without a path shows as Unbenannt.
    const QString name = m_doc.GetPathName().empty() ? UNTITLED : DecodePath(m_doc.GetTitle());
    setWindowTitle(name + QStringLiteral(" - ") + QString::fromUtf8(APP_TITLE));
}

void CMainFrame::ActivateFrame() {
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool CMainFrame::OpenDocumentFile(const std::string& path, OpenMarks marks) {
    const std::string full = CRecentFileList::FullPath(path);
    // The error is held rather than rethrown, so the switch below still runs.
    std::optional<CFileError> error;
    CPyxwellDoc::OpenResult result = CPyxwellDoc::OpenResult::Opened;
    // Taken before marks is moved into the document, after which it would be empty.
    const bool bFound = !marks.arPositions.empty();
    // A CFileError leaves result at Opened: the file still goes to the recent list and the title,
    // and the error shows last.
    try {
        result = m_doc.OpenDocumentFile(full, std::move(marks));
    } catch (const CFileError& e) {
        // The file is open but its first page could not be read.
        error = e;
    }
    switch (result) {
    // The same file was already open: the window comes forward and, if marks came with the call,
    // the first one is shown.
    case CPyxwellDoc::OpenResult::AlreadyOpen:
        ActivateFrame();
        if (bFound)
            GoToMark(POS_FIRST);
        return true;
    case CPyxwellDoc::OpenResult::Cancelled:
        return false;
    case CPyxwellDoc::OpenResult::Opened:
        break;
    }
    m_pRecentMenu->Add(m_doc.GetPathName());
    UpdateTitle();
    if (error)
        m_ui.ReportFileError(*error);
    return true;
}

void CMainFrame::OnDateiPosition(int64_t pos) {
    // Position input is ignored while no document is open.
    if (m_doc.IsOpen())
        MovePageTo(pos, false);
}

void CMainFrame::MovePage(int64_t request, bool bUpdateBar) {
    ShowMovedPage(&CPyxwellDoc::MoveTo, request, bUpdateBar);
}

void CMainFrame::MovePageTo(int64_t pos, bool bUpdateBar) {
    ShowMovedPage(&CPyxwellDoc::MoveToPosition, pos, bUpdateBar);
}

// move selects MoveTo, which takes a request code, or MoveToPosition, which takes an offset.
void CMainFrame::ShowMovedPage(bool (CPyxwellDoc::*move)(int64_t, bool), int64_t where,
                               bool bUpdateBar) {
    // Every way to another page puts the caret at its start: the choice ends there, or grows
    // to it with Shift.
    const int64_t anchor = m_pView->JumpAnchor();
    // Shift is read when the command runs, whether it came from a key, a menu or the overview.
    const bool bExtend = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    std::optional<CFileError> error;
    try {
        (m_doc.*move)(where, bUpdateBar);
    } catch (const CFileError& e) {
        error = e;
        // The bar shows where the page is, not where it could not go.
        m_pDlgBar->SetPosition(m_doc.m_nPageStart);
    }
    // The views refresh even after a failed move, so they match whatever the document now holds.
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    m_pView->EndJump(anchor, bExtend);
    // The message comes after the refresh, so the box sits over the current page.
    if (error)
        m_ui.ReportFileError(*error);
}

void CMainFrame::GoToMark(int64_t request) {
    int64_t pos = 0;
    // pos is set, and the page moved, only when such a mark exists.
    if (m_doc.FindMark(request, &pos))
        MovePageTo(pos, true);
}

// --- IDocFrame and IViewFrame -----------------------------------------------------------

void CMainFrame::SetRange(int64_t first, int64_t length) {
    m_pDlgBar->SetRange(first, length);
}

void CMainFrame::SetPosition(int64_t pos) {
    m_pDlgBar->SetPosition(pos);
}

uint32_t CMainFrame::GetPageSize() {
    return m_pDlgBar->GetPageSize();
}

void CMainFrame::EnableSlider(bool enable) {
    m_pDlgBar->EnableSlider(enable);
}

void CMainFrame::ShowLength(int64_t length) {
    m_pStatusBar->ShowLength(length);
}

void CMainFrame::ShowMarkCount(int64_t count) {
    m_pStatusBar->ShowMarkCount(count);
}

bool CMainFrame::IsSearchBusy() {
    return m_dlgSearch.IsBusy();
}

void CMainFrame::ShowPosition(int64_t pos) {
    m_pStatusBar->ShowPosition(pos);
    UpdateValueInspector(pos);
}

void CMainFrame::ShowSelection(const CSelection& selection) {
    // A start of -1 tells the status bar there is no selection.
    m_pStatusBar->ShowSelection(selection.IsEmpty() ? -1 : selection.Start(), selection.Length());
    std::vector<SByteRange> ranges;
    if (!selection.IsEmpty())
        ranges.push_back({selection.Start(), selection.Length()});
    // An empty list clears the selection highlight.
    m_pOverview->SetHighlights(COverviewStrip::EHighlight::Selection, std::move(ranges));
}

void CMainFrame::UpdateValueInspector(int64_t pos) {
    // Only while the inspector window exists.
    if (m_dlgAltDar)
        m_dlgAltDar->ShowValues(pos);
}

void CMainFrame::ReportFileError(const CFileError& error) {
    m_ui.ReportFileError(error);
}

bool CMainFrame::IsFrameKey(QKeyCombination key) const {
    return m_commands.IsAccelerator(key);
}

// --- Commands -------------------------------------------------------------------------

CDlgFindInFile* CMainFrame::FindDialog() const {
    return m_pFindInFile->Dialog();
}

QAction* CMainFrame::Action(int id) const {
    return m_commands.Action(id);
}

void CMainFrame::UpdateCommandUi() {
    m_commands.UpdateCommandUi();
}

bool CMainFrame::RunCommand(int id) {
    return m_commands.RunCommand(id);
}

bool CMainFrame::IsHexCellFocused() const {
    if (m_pView->IsHexCellFocused())
        return true;
    // Alt or Escape in a menu gives the keyboard to the menu bar for a while; the cell it
    // returns to is still the one a command acts on.
    return QApplication::focusWidget() == menuBar() && m_pLastFocus == m_pView &&
           m_pView->Panes().IsHexCellFocused();
}

void CMainFrame::OnFileOpen() {
    std::string path;
    if (m_ui.AskOpenPath(path))
        OpenDocumentFile(path);
}

void CMainFrame::OnFileSaveAs() {
    m_doc.OnFileSaveAs();
}

void CMainFrame::OnAppExit() {
    close();
}

void CMainFrame::OnViewToolBar() {
    // Flips the visibility, then rechecks whether the bars still fit side by side.
    m_pToolBar->setVisible(m_pToolBar->isHidden());
    FitBands();
}

void CMainFrame::OnViewStatusBar() {
    m_pStatusBar->setVisible(m_pStatusBar->isHidden());
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    dlg.m_strVersion = GetFileVersionText(nullptr);
    dlg.exec();
}

void CMainFrame::OnDateianfang() {
    MovePage(POS_FIRST, true);
}

void CMainFrame::OnDateiende() {
    MovePage(POS_LAST, true);
}

void CMainFrame::OnNaechsteSeite() {
    MovePage(POS_NEXT, true);
}

void CMainFrame::OnVorherigeSeite() {
    MovePage(POS_PREV, true);
}

void CMainFrame::OnParameter() {
    CSheetParam sheet(m_doc, m_profile, this, 0);
    sheet.SetMessageBox([this](const std::string& text) { m_ui.ShowMessage(text); });
    sheet.exec();
}

void CMainFrame::OnAdressenHex() {
    // bHex is the opposite of the stored value, so each call flips it.
    const bool bHex = m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0) == 0;
    const bool bWritten = m_profile.WriteInt(PROFILE_PARAM, PROFILE_ADR_HEX, bHex ? 1 : 0);
    // The views redraw even when the write failed.
    m_doc.UpdateAllViews(HINT_OPTIONS_CHANGED);
    // The option lives only in the profile: the user must learn that it did not change.
    if (!bWritten)
        m_ui.ShowMessage(QString::fromUtf8(TEXT_PROFILE_NOT_SAVED)
                             .arg(DecodePath(m_profile.Path()))
                             .toStdString());
}

void CMainFrame::OnZeigePosition() {
    m_doc.UpdateAllViews(HINT_SHOW_POSITION);
}

void CMainFrame::OnAltDarstellung() {
    // A window closed a moment ago may still wait for its deletion: it counts as gone.
    if (m_dlgAltDar && m_dlgAltDar->isVisible()) {
        m_dlgAltDar->show();
    } else {
        m_dlgAltDar = new CDlgAltDar(m_doc, m_profile, this);
        m_dlgAltDar->show();
        // The inspector is shown without activation: the keys stay with the main window.
        activateWindow();
    }
    m_dlgAltDar->ShowValues(-1);
}

void CMainFrame::OnMarkierung() {
    m_pView->ToggleMarkAtFocus();
}

void CMainFrame::OnMarkEinlesen() {
    m_doc.ImportMarks();
}

void CMainFrame::OnMarkWegschreiben() {
    m_doc.ExportMarks();
}

void CMainFrame::OnMarkAlleEntfernen() {
    m_doc.RemoveAllMarks();
}

void CMainFrame::OnSuchen() {
    m_dlgSearch.Create();
}

void CMainFrame::OnPositionEingeben() {
    QLineEdit* field = m_pDlgBar->PositionField();
    // Selected, so typing replaces the whole position.
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void CMainFrame::OnMarkErste() {
    GoToMark(POS_FIRST);
}

void CMainFrame::OnMarkVorherige() {
    GoToMark(POS_PREV);
}

void CMainFrame::OnMarkNaechste() {
    GoToMark(POS_NEXT);
}

void CMainFrame::OnMarkLetzte() {
    GoToMark(POS_LAST);
}

// --- Window events ----------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Changes live only in memory: closing without the question would lose them.
    const bool bClose = m_doc.CanCloseFrame() && m_doc.SaveModified();
    // One rewrite of the profile for all keys; the placement is written also when the close
    // is refused.
    m_profile.BeginBatch();
    CFramePlacement(m_profile).Save(*this);
    // The recent list is written only when the window really closes.
    if (bClose)
        m_pRecentMenu->WriteList();
    // A refused close is tried again at the next one; the last one says what was lost.
    if (!m_profile.EndBatch() && bClose)
        m_ui.ShowMessage(QString::fromUtf8(TEXT_PROFILE_NOT_SAVED)
                             .arg(DecodePath(m_profile.Path()))
                             .toStdString());
    // An ignored event leaves the window open.
    if (bClose)
        event->accept();
    else
        event->ignore();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitBands();
}

void CMainFrame::FitBands() {
    // Example: a toolbar of 600 and a position bar of 400 need 1000; in a window 900 wide the
    // position bar goes to a second row, and hiding the toolbar brings it back.
    const int needed = (m_pToolBar->isHidden() ? 0 : m_pToolBar->sizeHint().width()) +
                       m_pPositionBand->sizeHint().width();
    const bool wrap = needed > width();
    // Nothing changes when the break already matches, so a resize that keeps the answer causes no
    // new layout.
    if (wrap == toolBarBreak(m_pPositionBand))
        return;
    if (wrap)
        insertToolBarBreak(m_pPositionBand);
    else
        removeToolBarBreak(m_pPositionBand);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only drags carrying at least one local file are accepted.
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    // Non-local URLs were skipped; with nothing to open, the drop is not accepted.
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The files are opened once the drop is over: opening may ask about unsaved changes,
    // and the drag source must not wait on that question.
    QTimer::singleShot(0, this, [this, paths] { OpenDroppedFiles(paths); });
}

void CMainFrame::OpenDroppedFiles(const QStringList& paths) {
    // The window comes forward before the files open one after another in the dropped order.
    ActivateFrame();
    for (const QString& path : paths)
        OpenDocumentFile(QFile::encodeName(path).toStdString());
}

bool CMainFrame::IsPositionBarField(const QObject* object) const {
    // Both fields of the position bar count, and no other widget does.
    return object == m_pDlgBar->PositionField() || object == m_pDlgBar->PageSizeField();
}
