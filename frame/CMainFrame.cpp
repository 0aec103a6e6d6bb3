#include "frame/CMainFrame.h"

#include "app/CPyxwellApp.h"
#include "app/CVersionInfo.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CSheetParam.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "frame/CMyDlgBar1.h"
#include "frame/CMyStatusBar.h"
#include "frame/CommandIds.h"
#include "frame/IFrameUi.h"
#include "frame/WindowRect.h"
#include "platform/CFileError.h"
#include "view/CPyxwellView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

const QString APP_TITLE = QStringLiteral("Pyxwell");
const QString UNTITLED = QStringLiteral("Unbenannt");
const QString RECENT_PROMPT = QStringLiteral("Öffnet dieses Dokument.");
constexpr int MIN_WIDTH = 474;
constexpr int MIN_HEIGHT = 300;
constexpr QSize TOOLBAR_IMAGE_SIZE(16, 15);

// A menu of the menu bar: its title and its items, 0 standing for a separator.
struct SMenu {
    const char* title;
    std::vector<int> ids;
};

const std::vector<SMenu>& MenuLayout() {
    static const std::vector<SMenu> menus = {
        {"&Datei",
         {ID_FILE_OPEN, ID_FILE_SAVE_AS, 0, ID_SUCHEN, 0, ID_PARAMETER, 0, ID_FILE_MRU_FILE1, 0,
          ID_APP_EXIT}},
        {"&Ansicht",
         {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_ZEIGE_POSITION, ID_ALT_DARSTELLUNG}},
        {"Navigation", {ID_DATEIANFANG, ID_VORHERIGE_SEITE, ID_NAECHSTE_SEITE, ID_DATEIENDE}},
        {"Markieren",
         {ID_MARKIERUNG, ID_MARK_ALLE_ENTFERNEN, 0, ID_MARK_ERSTE, ID_MARK_VORHERIGE,
          ID_MARK_NAECHSTE, ID_MARK_LETZTE, 0, ID_MARK_WEGSCHREIBEN, ID_MARK_EINLESEN}},
        {"&?", {ID_APP_ABOUT}},
    };
    return menus;
}

const std::vector<int>& ToolBarLayout() {
    static const std::vector<int> buttons = {
        ID_FILE_OPEN,
        ID_FILE_SAVE_AS,
        ID_PARAMETER,
        0,
        ID_DATEIANFANG,
        ID_VORHERIGE_SEITE,
        ID_NAECHSTE_SEITE,
        ID_DATEIENDE,
        0,
        ID_MARK_ERSTE,
        ID_MARK_VORHERIGE,
        ID_MARK_NAECHSTE,
        ID_MARK_LETZTE,
        ID_MARKIERUNG,
        0,
        ID_ZEIGE_POSITION,
        0,
        ID_APP_ABOUT,
    };
    return buttons;
}

QString Prompt(const char* string) {
    return QString::fromUtf8(string).section(u'\n', 0, 0);
}

QString ToolTip(const char* string) {
    const QString text = QString::fromUtf8(string);
    const qsizetype newline = text.indexOf(u'\n');
    return newline < 0 ? QString() : text.mid(newline + 1);
}

QKeyCombination Normalized(QKeyCombination key) {
    // Keys of the numeric keypad act as their counterparts, as the accelerators did.
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
}

QString DecodePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

const std::vector<CMainFrame::SCommand>& CMainFrame::Commands() {
    using F = CMainFrame;
    static const std::vector<SCommand> commands = {
        {ID_FILE_OPEN, "Ö&ffnen...\tStrg+O", "Öffnet eine bestehende Datei.\nÖffnen", "Ctrl+O",
         "open", &F::OnFileOpen, nullptr, nullptr},
        {ID_FILE_SAVE_AS, "Speichern &unter...",
         "Speichert die aktuelle Datei unter neuem Namen.\nSpeichern unter", nullptr, "saveas",
         &F::OnFileSaveAs, &F::HasChanges, nullptr},
        {ID_SUCHEN, "Suchen ...",
         "Suchen von Dateien mit einem bestimmten Dateiinhalt\nSuchen von Dateien", nullptr,
         nullptr, &F::OnSuchen, nullptr, &F::IsSuchenShown},
        {ID_PARAMETER, "Parameter ...", "Parametereinstellung\nParametereinstellung", nullptr,
         "parameter", &F::OnParameter, nullptr, nullptr},
        {ID_APP_EXIT, "&Beenden",
         "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden", nullptr,
         nullptr, &F::OnAppExit, nullptr, nullptr},
        {ID_VIEW_TOOLBAR, "&Symbolleiste",
         "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein-/ausschalten", nullptr, nullptr,
         &F::OnViewToolBar, nullptr, &F::IsToolBarShown},
        {ID_VIEW_STATUS_BAR, "S&tatusleiste",
         "Blendet die Statusleiste ein oder aus.\nStatusleiste ein-/ausschalten", nullptr, nullptr,
         &F::OnViewStatusBar, nullptr, &F::IsStatusBarShown},
        {ID_ZEIGE_POSITION, "Zeige Position\tStrg+P",
         "Die Markierung zwischen den beiden Darstellungen hin- und herschalten\nZeige Position",
         "Ctrl+P", "showpos", &F::OnZeigePosition, &F::IsFileOpen, nullptr},
        {ID_ALT_DARSTELLUNG, "Alternative Darstellungen ...",
         "Alternative Darstellungen\nAlternative Darstellungen", nullptr, nullptr,
         &F::OnAltDarstellung, nullptr, &F::IsAltDarstellungShown},
        {ID_DATEIANFANG, "Dateianfang\tPos 1", "Dateianfang anzeigen\nDateianfang", "Home",
         "filestart", &F::OnDateianfang, &F::CanMoveFirst, nullptr},
        {ID_VORHERIGE_SEITE, "vorhergehende Seite\tBild auf",
         "vorhergehende Seite anzeigen\nvorhergehende Seite", "PgUp", "prevpage",
         &F::OnVorherigeSeite, &F::CanMovePrev, nullptr},
        {ID_NAECHSTE_SEITE, "nächste Seite\tBild ab", "nächste Seite anzeigen\nnächste Seite",
         "PgDown", "nextpage", &F::OnNaechsteSeite, &F::CanMoveNext, nullptr},
        {ID_DATEIENDE, "Dateiende\tEnde", "Dateiende anzeigen\nDateiende", "End", "fileend",
         &F::OnDateiende, &F::CanMoveLast, nullptr},
        {ID_MARKIERUNG, "Markierung setzen oder entfernen\tSPACE",
         "Markierung setzen oder entfernen (auch mit der Taste SPACE)\nMarkierung setzen oder "
         "entfernen (Taste SPACE)",
         nullptr, "marktoggle", &F::OnMarkierung, &F::IsHexCellFocused, nullptr},
        {ID_MARK_ALLE_ENTFERNEN, "Alle Markierungen entfernen",
         "Alle Markierungen entfernen\nAlle Markierungen entfernen", nullptr, nullptr,
         &F::OnMarkAlleEntfernen, &F::HasMarks, nullptr},
        {ID_MARK_ERSTE, "Gehe zur ersten Markierung",
         "Zur ersten Markierung\nZur ersten Markierung", nullptr, "markfirst", &F::OnMarkErste,
         &F::HasFirstMark, nullptr},
        {ID_MARK_VORHERIGE, "Gehe zur vorhergehenden Markierung",
         "Zur vorhergehenden Markierung\nZur vorhergehenden Markierung", nullptr, "markprev",
         &F::OnMarkVorherige, &F::HasPrevMark, nullptr},
        {ID_MARK_NAECHSTE, "Gehe zur nächsten Markierung\tF3",
         "Zur nächsten Markierung\nZur nächsten Markierung (F3)", "F3", "marknext",
         &F::OnMarkNaechste, &F::HasNextMark, nullptr},
        {ID_MARK_LETZTE, "Gehe zur letzten Markierung",
         "Zur letzten Markierung\nZur letzten Markierung", nullptr, "marklast", &F::OnMarkLetzte,
         &F::HasLastMark, nullptr},
        {ID_MARK_WEGSCHREIBEN, "Markierungen wegschreiben ...",
         "Alle Markierungen in eine Datei schreiben\nAlle Markierungen wegschreiben", nullptr,
         nullptr, &F::OnMarkWegschreiben, &F::HasMarks, nullptr},
        {ID_MARK_EINLESEN, "Markierungen einlesen ...",
         "Markierungen aus einer Datei lesen ohne die bestehenden Markierungen zu "
         "löschen\nMarkierungen einlesen",
         nullptr, nullptr, &F::OnMarkEinlesen, &F::IsFileOpen, nullptr},
        {ID_APP_ABOUT, "Inf&o über Pyxwell...",
         "Zeigt Programm-Informationen, Versionsnummer und Copyright an.\nInfo", nullptr, "about",
         &F::OnAppAbout, nullptr, nullptr},
        // Keys of the accelerator table whose commands nothing handles: they are taken from
        // the fields and do nothing.
        {ID_EDIT_COPY, nullptr, "", "Ctrl+C; Ctrl+Ins", nullptr, nullptr, nullptr, nullptr},
        {ID_EDIT_CUT, nullptr, "", "Ctrl+X; Shift+Del", nullptr, nullptr, nullptr, nullptr},
        {ID_EDIT_PASTE, nullptr, "", "Ctrl+V; Shift+Ins", nullptr, nullptr, nullptr, nullptr},
        {ID_EDIT_UNDO, nullptr, "", "Ctrl+Z; Alt+Backspace", nullptr, nullptr, nullptr, nullptr},
        // Pane switching: the view has no panes to switch.
        {ID_NEXT_PANE, nullptr, "", "F6", nullptr, nullptr, nullptr, nullptr},
        {ID_PREV_PANE, nullptr, "", "Shift+F6", nullptr, nullptr, nullptr, nullptr},
    };
    return commands;
}

const CMainFrame::SCommand* CMainFrame::FindCommand(int id) {
    const auto& commands = Commands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [id](const SCommand& command) { return command.id == id; });
    return it == commands.end() ? nullptr : &*it;
}

CMainFrame::CMainFrame(CPyxwellDoc& doc, IFrameUi& ui, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_ui(ui) {
    Q_INIT_RESOURCE(pyxwell);
    QIcon appIcon;
    for (int size : {16, 32, 48, 64, 128, 256})
        appIcon.addFile(QStringLiteral(":/appicon/pyxwell-%1.png").arg(size), QSize(size, size));
    setWindowIcon(appIcon);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    m_pStatusBar = new CMyStatusBar(this);
    setStatusBar(m_pStatusBar);
    CreatePositionBar();

    m_pView = new CPyxwellView(m_doc, this, this);
    setCentralWidget(m_pView);

    ShowPosition(0);
    ShowLength(0);
    ShowMarkCount(0);
    setAcceptDrops(true);

    m_recentFiles.ReadList(AfxGetPyxApp());
    RebuildRecentMenu();
    LoadWindowRect();
    UpdateTitle();

    m_doc.SetFrame(this);
    QCoreApplication::instance()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == this && now != menuBar())
            m_pLastFocus = now;
    });
    m_idleConnection =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &CMainFrame::UpdateCommandUi);
    UpdateCommandUi();
}

CMainFrame::~CMainFrame() {
    // The window is hidden and its children destroyed after this body: the focus leaving the
    // position field then must not reach a frame that is gone.
    m_pDlgBar->SetPositionHandler(nullptr);
    disconnect(m_idleConnection);
    QCoreApplication::instance()->removeEventFilter(this);
    m_doc.SetFrame(nullptr);
}

void CMainFrame::CreateActions() {
    for (const SCommand& command : Commands()) {
        auto* action = new QAction(this);
        if (command.text != nullptr)
            action->setText(QString::fromUtf8(command.text));
        action->setStatusTip(Prompt(command.string));
        action->setToolTip(ToolTip(command.string));
        action->setIconVisibleInMenu(false);
        if (command.icon != nullptr) {
            QIcon icon;
            const QString base =
                QStringLiteral(":/icons/%1").arg(QString::fromLatin1(command.icon));
            icon.addFile(base + QStringLiteral(".png"), TOOLBAR_IMAGE_SIZE);
            icon.addFile(base + QStringLiteral("@2x.png"), TOOLBAR_IMAGE_SIZE * 2);
            action->setIcon(icon);
        }
        if (command.keys != nullptr) {
            const QList<QKeySequence> keys =
                QKeySequence::listFromString(QString::fromLatin1(command.keys));
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            const bool editing = command.id == ID_EDIT_COPY || command.id == ID_EDIT_CUT ||
                                 command.id == ID_EDIT_PASTE || command.id == ID_EDIT_UNDO;
            for (const QKeySequence& key : keys)
                m_accelerators.push_back({Normalized(key[0]), command.id, editing});
        }
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // Accelerators work wherever the focus is in the window, also with the menu bar
        // and the toolbar hidden.
        addAction(action);
        m_actions[id] = action;
    }
}

void CMainFrame::CreateMenus() {
    for (const SMenu& layout : MenuLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(layout.title));
        for (int id : layout.ids) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id == ID_FILE_MRU_FILE1) {
                m_pFileMenu = menu;
                m_pRecentPlaceholder = menu->addAction(QStringLiteral("Letzte Datei"));
                m_pRecentPlaceholder->setEnabled(false);
                m_pRecentPlaceholder->setStatusTip(RECENT_PROMPT);
            } else {
                menu->addAction(m_actions.at(id));
            }
        }
    }
}

void CMainFrame::CreateToolBar() {
    m_pToolBar = new QToolBar(QStringLiteral("Symbolleiste"), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setIconSize(TOOLBAR_IMAGE_SIZE);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setAllowedAreas(Qt::TopToolBarArea);
    for (int id : ToolBarLayout()) {
        if (id == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions.at(id);
        m_pToolBar->addAction(action);
        // The prompt shows while a button is held down, not while the mouse passes over it.
        if (auto* button = qobject_cast<QToolButton*>(m_pToolBar->widgetForAction(action))) {
            const QString prompt = action->statusTip();
            connect(button, &QToolButton::pressed, this,
                    [this, prompt] { m_pStatusBar->showMessage(prompt); });
            connect(button, &QToolButton::released, this, [this] { m_pStatusBar->clearMessage(); });
        }
    }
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
    // Files dropped on the bar's fields are files to open, not text to insert.
    m_pDlgBar->PositionField()->setAcceptDrops(false);
    m_pDlgBar->PageSizeField()->setAcceptDrops(false);
    m_pPositionBand->addWidget(m_pDlgBar);
    addToolBar(Qt::TopToolBarArea, m_pPositionBand);
}

void CMainFrame::LoadWindowRect() {
    const CPyxwellApp& app = AfxGetPyxApp();
    const int x = app.GetProfileInt(PROFILE_WINDOW, PROFILE_X, CW_USEDEFAULT);
    const int y = app.GetProfileInt(PROFILE_WINDOW, PROFILE_Y, CW_USEDEFAULT);
    const int cx = app.GetProfileInt(PROFILE_WINDOW, PROFILE_CX, CW_USEDEFAULT);
    const int cy = app.GetProfileInt(PROFILE_WINDOW, PROFILE_CY, CW_USEDEFAULT);
    // The screen the stored position lies on, else the window's own.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (screen == nullptr)
        screen = this->screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The window system's choice of size: three quarters of the screen, but wide enough for
    // the toolbar and the position bar side by side where the screen allows it.
    const int bars = m_pToolBar->sizeHint().width() + m_pPositionBand->sizeHint().width() + 16;
    const int defaultWidth =
        std::max({MIN_WIDTH, area.width() * 3 / 4, std::min(bars, area.width())});
    const int defaultHeight = std::max(MIN_HEIGHT, area.height() * 3 / 4);
    const WindowPlacement placement =
        FitWindowRect(x, y, cx, cy, {area.x(), area.y(), area.width(), area.height()}, MIN_WIDTH,
                      MIN_HEIGHT, defaultWidth, defaultHeight);
    const WindowRect& rect = placement.rect;
    if (placement.bPlaced)
        setGeometry(rect.x, rect.y, rect.width, rect.height);
    else
        resize(rect.width, rect.height);
}

void CMainFrame::SaveWindowPlacement() {
    const QRect normal = normalGeometry();
    if (!normal.isValid())
        return;
    CPyxwellApp& app = AfxGetPyxApp();
    app.WriteProfileInt(PROFILE_WINDOW, PROFILE_X, normal.x());
    app.WriteProfileInt(PROFILE_WINDOW, PROFILE_Y, normal.y());
    app.WriteProfileInt(PROFILE_WINDOW, PROFILE_CX, normal.width());
    app.WriteProfileInt(PROFILE_WINDOW, PROFILE_CY, normal.height());
    app.WriteProfileInt(PROFILE_WINDOW, PROFILE_MAXIMIZE, isMaximized() ? 1 : 0);
}

void CMainFrame::UpdateTitle() {
    const QString name = m_doc.GetPathName().empty() ? UNTITLED : DecodePath(m_doc.GetTitle());
    setWindowTitle(name + QStringLiteral(" - ") + APP_TITLE);
}

void CMainFrame::RebuildRecentMenu() {
    // The entry being triggered may be among them: it goes once its signal is done.
    for (QAction* action : m_recentActions) {
        m_pFileMenu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    const std::string curDir = std::filesystem::current_path().string();
    for (size_t i = 0; i < m_recentFiles.Count(); ++i) {
        QString name = DecodePath(m_recentFiles.GetDisplayName(i, curDir, RECENT_NAME_LENGTH));
        name.replace(u'&', QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), m_pFileMenu);
        action->setStatusTip(RECENT_PROMPT);
        connect(action, &QAction::triggered, this, [this, i] { OnOpenRecentFile(i); });
        m_pFileMenu->insertAction(m_pRecentPlaceholder, action);
        m_recentActions.push_back(action);
    }
    m_pRecentPlaceholder->setVisible(m_recentActions.empty());
}

void CMainFrame::ActivateFrame() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool CMainFrame::OpenDocumentFile(const std::string& path) {
    const std::string full = CRecentFileList::FullPath(path);
    std::optional<CFileError> error;
    CPyxwellDoc::OpenResult result = CPyxwellDoc::OpenResult::Opened;
    try {
        result = m_doc.OpenDocumentFile(full);
    } catch (const CFileError& e) {
        // The file is open but its first page could not be read.
        error = e;
    }
    switch (result) {
    case CPyxwellDoc::OpenResult::AlreadyOpen:
        ActivateFrame();
        return true;
    case CPyxwellDoc::OpenResult::Cancelled:
        return false;
    case CPyxwellDoc::OpenResult::Opened:
        break;
    }
    m_recentFiles.Add(m_doc.GetPathName());
    RebuildRecentMenu();
    UpdateTitle();
    if (error)
        m_ui.ReportFileError(*error);
    return true;
}

void CMainFrame::OnDateiPosition(int64_t pos) {
    if (m_doc.IsOpen())
        MovePageTo(pos, false);
}

void CMainFrame::MovePage(int64_t request, bool bUpdateBar) {
    ShowMovedPage(&CPyxwellDoc::MoveTo, request, bUpdateBar);
}

void CMainFrame::MovePageTo(int64_t pos, bool bUpdateBar) {
    ShowMovedPage(&CPyxwellDoc::MoveToPosition, pos, bUpdateBar);
}

void CMainFrame::ShowMovedPage(bool (CPyxwellDoc::*move)(int64_t, bool), int64_t where,
                               bool bUpdateBar) {
    std::optional<CFileError> error;
    try {
        (m_doc.*move)(where, bUpdateBar);
    } catch (const CFileError& e) {
        error = e;
        // The bar shows where the page is, not where it could not go.
        m_pDlgBar->SetPosition(m_doc.m_nPageStart);
    }
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    if (error)
        m_ui.ReportFileError(*error);
}

void CMainFrame::GoToMark(int64_t request) {
    int64_t pos = 0;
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

void CMainFrame::UpdateValueInspector(int64_t pos) {
    if (m_dlgAltDar)
        m_dlgAltDar->ShowValues(pos);
}

void CMainFrame::ReportFileError(const CFileError& error) {
    m_ui.ReportFileError(error);
}

// --- Command table --------------------------------------------------------------------

QAction* CMainFrame::Action(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CMainFrame::IsEnabled(const SCommand& command) const {
    if (command.handler == nullptr)
        return false;
    return command.enabled == nullptr || (this->*command.enabled)();
}

void CMainFrame::UpdateCommandUi() {
    for (const SCommand& command : Commands()) {
        QAction* action = m_actions.at(command.id);
        action->setEnabled(IsEnabled(command));
        if (command.checked != nullptr) {
            // Checkable only while checked: an unchecked item shows no empty box.
            const bool checked = (this->*command.checked)();
            action->setCheckable(checked);
            action->setChecked(checked);
        }
    }
}

bool CMainFrame::RunCommand(int id) {
    const SCommand* command = FindCommand(id);
    if (command == nullptr)
        return false;
    const bool enabled = IsEnabled(*command);
    m_actions.at(id)->setEnabled(enabled);
    if (!enabled)
        return false;
    try {
        (this->*command->handler)();
    } catch (const CFileError& error) {
        m_ui.ReportFileError(error);
    }
    UpdateCommandUi();
    return true;
}

bool CMainFrame::HasChanges() const {
    return m_doc.HasChanges();
}

bool CMainFrame::CanMoveFirst() const {
    return m_doc.CanMove(POS_FIRST);
}

bool CMainFrame::CanMoveLast() const {
    return m_doc.CanMove(POS_LAST);
}

bool CMainFrame::CanMoveNext() const {
    return m_doc.CanMove(POS_NEXT);
}

bool CMainFrame::CanMovePrev() const {
    return m_doc.CanMove(POS_PREV);
}

bool CMainFrame::IsFileOpen() const {
    return m_doc.IsOpen();
}

bool CMainFrame::HasMarks() const {
    return m_doc.IsOpen() && m_doc.GetMarkCount() > 0;
}

bool CMainFrame::IsHexCellFocused() const {
    if (m_pView->IsHexCellFocused())
        return true;
    // Alt or Escape in a menu gives the keyboard to the menu bar for a while; the cell it
    // returns to is still the one a command acts on.
    return QApplication::focusWidget() == menuBar() && m_pLastFocus == m_pView &&
           m_pView->Panes().IsHexCellFocused();
}

bool CMainFrame::HasFirstMark() const {
    return m_doc.FindMark(POS_FIRST, nullptr);
}

bool CMainFrame::HasPrevMark() const {
    return m_doc.FindMark(POS_PREV, nullptr);
}

bool CMainFrame::HasNextMark() const {
    return m_doc.FindMark(POS_NEXT, nullptr);
}

bool CMainFrame::HasLastMark() const {
    return m_doc.FindMark(POS_LAST, nullptr);
}

bool CMainFrame::IsToolBarShown() const {
    return !m_pToolBar->isHidden();
}

bool CMainFrame::IsStatusBarShown() const {
    return !m_pStatusBar->isHidden();
}

bool CMainFrame::IsAltDarstellungShown() const {
    return m_dlgAltDar && m_dlgAltDar->isVisible();
}

bool CMainFrame::IsSuchenShown() const {
    return m_dlgSearch.IsWindow();
}

void CMainFrame::OnFileOpen() {
    std::string path;
    if (m_ui.AskOpenPath(path))
        OpenDocumentFile(path);
}

void CMainFrame::OnFileSaveAs() {
    m_doc.OnFileSaveAs();
}

void CMainFrame::OnOpenRecentFile(size_t index) {
    if (index >= m_recentFiles.Count())
        return;
    const std::string path = m_recentFiles[index];
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        m_ui.ShowMessage(QStringLiteral("Die Datei %1 existiert nicht mehr.")
                             .arg(DecodePath(path))
                             .toStdString());
        m_recentFiles.Remove(index);
        RebuildRecentMenu();
        return;
    }
    OpenDocumentFile(path);
}

void CMainFrame::OnAppExit() {
    close();
}

void CMainFrame::OnViewToolBar() {
    m_pToolBar->setVisible(m_pToolBar->isHidden());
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
    CSheetParam sheet(m_doc, this, 0);
    sheet.exec();
}

void CMainFrame::OnZeigePosition() {
    m_doc.UpdateAllViews(HINT_SHOW_POSITION);
}

void CMainFrame::OnAltDarstellung() {
    // A window closed a moment ago may still wait for its deletion: it counts as gone.
    if (m_dlgAltDar && m_dlgAltDar->isVisible()) {
        m_dlgAltDar->show();
    } else {
        m_dlgAltDar = new CDlgAltDar(m_doc, this);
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
    // Written also when the close is refused.
    SaveWindowPlacement();
    // Changes live only in memory: closing without the question would lose them.
    if (!m_doc.CanCloseFrame() || !m_doc.SaveModified()) {
        event->ignore();
        return;
    }
    m_recentFiles.WriteList(AfxGetPyxApp());
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The files are opened once the drop is over: opening may ask about unsaved changes,
    // and the drag source must not wait on that question.
    QTimer::singleShot(0, this, [this, paths] { OpenDroppedFiles(paths); });
}

void CMainFrame::OpenDroppedFiles(const QStringList& paths) {
    ActivateFrame();
    for (const QString& path : paths)
        OpenDocumentFile(QFile::encodeName(path).toStdString());
}

const CMainFrame::SAccelerator* CMainFrame::FindAccelerator(QKeyCombination key) const {
    const auto it =
        std::find_if(m_accelerators.begin(), m_accelerators.end(),
                     [key](const SAccelerator& accelerator) { return accelerator.key == key; });
    return it == m_accelerators.end() ? nullptr : &*it;
}

bool CMainFrame::IsPositionBarField(const QObject* object) const {
    return object == m_pDlgBar->PositionField() || object == m_pDlgBar->PageSizeField();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != this)
            return QMainWindow::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const SAccelerator* accelerator = FindAccelerator(Normalized(key->keyCombination()));
        // The position bar's fields are ordinary text fields: copying and pasting there
        // works as everywhere else.
        if (accelerator == nullptr || (accelerator->editing && IsPositionBarField(widget)))
            return QMainWindow::eventFilter(watched, event);
        // An accelerator key never reaches a field. Left unaccepted, the override hands the
        // key to the window's shortcuts. A key press still arrives when the command's action
        // was disabled at the last idle pass: its rule is asked again now, and the key is
        // taken whatever it answers.
        if (type == QEvent::ShortcutOverride) {
            event->ignore();
            return true;
        }
        event->accept(); // taken here, not passed on to the field's parents
        RunCommand(accelerator->id);
        return true;
    }
    if (type == QEvent::StatusTip && watched->parent() == m_pToolBar)
        return true;
    return QMainWindow::eventFilter(watched, event);
}
