/*
 * Makes one QAction per entry of Commands(), parented to the main window, and keeps the handlers
 * and rules that Bind attaches by command id. CreateMenus and FillToolBar place those same actions
 * by id, so the table must be built first and every id they name must be in Commands(). After
 * StartIdleUpdate, UpdateCommandUi sets enabled and checked state each time the event loop is
 * about to wait. Menu clicks and accelerator keys, which an application-wide event filter catches,
 * both end in RunCommand, which asks the rule again and hands a CFileError from a handler to
 * m_fnError.
 */
#include "frame/CCommandTable.h"

#include "frame/CommandIds.h"
#include "platform/CFileError.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Toolbar icons are drawn at this size; the @2x file is registered at twice it, 32 by 30, for
// high-density screens.
constexpr QSize TOOLBAR_IMAGE_SIZE(16, 15);

// A menu of the menu bar: its title and its items, 0 standing for a separator and a negative
// number for the submenu of SubMenus() at that place from the end.
struct SMenu {
    // The menu's text, with & before its access letter.
    const char* title;
    std::vector<int> ids;
};

// Submenu ids map to SubMenus() by -id - 1: -1 takes index 0 (copy as), -2 index 1 (paste as).
constexpr int SUBMENU_COPY_AS = -1;
constexpr int SUBMENU_PASTE_AS = -2;

// Each id listed here needs an entry in Commands(), since CreateMenus looks it up with at(), which
// throws for a missing one.
const std::vector<SMenu>& SubMenus() {
    static const std::vector<SMenu> menus = {
        {"Kopieren a&ls",
         {ID_KOPIEREN_HEX, ID_KOPIEREN_TEXT, ID_KOPIEREN_C_ARRAY, ID_KOPIEREN_BASE64,
          ID_KOPIEREN_PYTHON}},
        {"E&infügen als", {ID_EINFUEGEN_HEX, ID_EINFUEGEN_TEXT, ID_EINFUEGEN_BASE64}},
    };
    return menus;
}

// ID_FILE_MRU_FILE1 here is no action but the place where CreateMenus puts the recent-file
// placeholder.
const std::vector<SMenu>& MenuLayout() {
    static const std::vector<SMenu> menus = {
        {"&Datei",
         {ID_FILE_OPEN, ID_FILE_SAVE_AS, 0, ID_VERGLEICHEN, ID_VERGLEICH_BEENDEN, 0, ID_SUCHEN, 0,
          ID_PARAMETER, 0, ID_FILE_MRU_FILE1, 0, ID_APP_EXIT}},
        {"&Bearbeiten",
         {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_COPY, SUBMENU_COPY_AS, ID_EDIT_PASTE,
          SUBMENU_PASTE_AS, 0, ID_EDIT_SELECT_ALL, ID_BEREICH_AUSWAEHLEN,
          ID_MARKIERUNG_BIS_MARKIERUNG, 0, ID_BEREICH_SPEICHERN, ID_PRUEFSUMMEN}},
        {"&Ansicht",
         {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_UEBERSICHT, ID_ADRESSEN_HEX, 0, ID_ZEIGE_POSITION,
          ID_ALT_DARSTELLUNG}},
        {"&Navigation",
         {ID_DATEIANFANG, ID_VORHERIGE_SEITE, ID_NAECHSTE_SEITE, ID_DATEIENDE, 0,
          ID_POSITION_EINGEBEN, ID_IN_DATEI_SUCHEN}},
        {"&Markieren",
         {ID_MARKIERUNG, ID_MARK_ALLE_ENTFERNEN, 0, ID_MARK_ERSTE, ID_MARK_VORHERIGE,
          ID_MARK_NAECHSTE, ID_MARK_LETZTE, 0, ID_MARK_WEGSCHREIBEN, ID_MARK_EINLESEN}},
        {"&?", {ID_APP_ABOUT}},
    };
    return menus;
}

// 0 stands for a separator; every other id must have an action, as FillToolBar looks it up with
// at().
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

// The status bar prompt is the text before the first newline of a command's string, the whole
// string when there is none.
QString Prompt(const char* string) {
    return QString::fromUtf8(string).section(u'\n', 0, 0);
}

// The tooltip is what follows the first newline; without a newline there is no tooltip.
QString ToolTip(const char* string) {
    const QString text = QString::fromUtf8(string);
    const qsizetype newline = text.indexOf(u'\n');
    return newline < 0 ? QString() : text.mid(newline + 1);
}

// Used both when keys are stored and when they are looked up, so keypad and main-keyboard keys
// compare equal.
QKeyCombination Normalized(QKeyCombination key) {
    // Keys of the numeric keypad act as their counterparts, as the accelerators did.
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
}

} // namespace

// Each entry holds id, menu text, prompt and tooltip joined by a newline, keys separated by "; ",
// and an icon name under :/icons. Entries without menu text are placed in no menu or toolbar; they
// only take their keys, and unless a handler is bound for them they stay disabled, so the keys do
// nothing.
const std::vector<CCommandTable::SCommand>& CCommandTable::Commands() {
    // Menu texts: "…" after each that asks for more before it acts, a letter of its own for
    // each within its menu, and the keys named as Qt's German translation names them.
    static const std::vector<SCommand> commands = {
        {ID_FILE_OPEN, "Ö&ffnen …\tStrg+O", "Öffnet eine bestehende Datei.\nÖffnen", "Ctrl+O",
         "open"},
        {ID_FILE_SAVE_AS, "Speichern &unter …",
         "Speichert die aktuelle Datei unter neuem Namen.\nSpeichern unter", nullptr, "saveas"},
        {ID_VERGLEICHEN, "&Vergleichen mit …",
         "Vergleicht die geöffnete Datei mit einer anderen und markiert jeden Unterschied\n"
         "Vergleichen mit",
         nullptr, nullptr},
        {ID_VERGLEICH_BEENDEN, "Vergleich b&eenden",
         "Zeigt die Unterschiede zur verglichenen Datei nicht mehr an\nVergleich beenden", nullptr,
         nullptr},
        {ID_SUCHEN, "&Suchen …",
         "Suchen von Dateien mit einem bestimmten Dateiinhalt\nSuchen von Dateien", nullptr,
         nullptr},
        {ID_PARAMETER, "&Parameter …", "Parametereinstellung\nParametereinstellung", nullptr,
         "parameter"},
        {ID_APP_EXIT, "&Beenden",
         "Verlässt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden", nullptr,
         nullptr},
        {ID_VIEW_TOOLBAR, "&Symbolleiste",
         "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein-/ausschalten", nullptr, nullptr},
        {ID_VIEW_STATUS_BAR, "S&tatusleiste",
         "Blendet die Statusleiste ein oder aus.\nStatusleiste ein-/ausschalten", nullptr, nullptr},
        {ID_UEBERSICHT, "Ü&bersicht",
         "Blendet die Übersicht der ganzen Datei ein oder aus.\nÜbersicht ein-/ausschalten",
         nullptr, nullptr},
        {ID_ADRESSEN_HEX, "Adressen &hexadezimal",
         "Zeigt Adressen und Positionen hexadezimal statt dezimal an.\nAdressen hexadezimal",
         nullptr, nullptr},
        {ID_ZEIGE_POSITION, "&Zeige Position\tStrg+P",
         "Die Markierung zwischen den beiden Darstellungen hin- und herschalten\nZeige Position",
         "Ctrl+P", "showpos"},
        {ID_ALT_DARSTELLUNG, "&Alternative Darstellungen …",
         "Alternative Darstellungen\nAlternative Darstellungen", nullptr, nullptr},
        {ID_DATEIANFANG, "Datei&anfang\tPos1", "Dateianfang anzeigen\nDateianfang", "Home",
         "filestart"},
        {ID_VORHERIGE_SEITE, "&vorhergehende Seite\tBild aufwärts",
         "vorhergehende Seite anzeigen\nvorhergehende Seite", "PgUp", "prevpage"},
        {ID_NAECHSTE_SEITE, "&nächste Seite\tBild abwärts", "nächste Seite anzeigen\nnächste Seite",
         "PgDown", "nextpage"},
        {ID_DATEIENDE, "Datei&ende\tEnde", "Dateiende anzeigen\nDateiende", "End", "fileend"},
        {ID_POSITION_EINGEBEN, "&Gehe zu Position …\tStrg+G",
         "Eine Dateiposition im Feld der Positionsleiste eingeben\nGehe zu Position", "Ctrl+G",
         nullptr},
        {ID_IN_DATEI_SUCHEN, "&In Datei suchen …\tStrg+F",
         "Sucht einen Text oder Hex-Bytes in der geöffneten Datei und markiert die "
         "Fundstellen\nIn Datei suchen",
         "Ctrl+F", nullptr},
        {ID_MARKIERUNG, "&Markierung setzen oder entfernen\tLeertaste",
         "Markierung setzen oder entfernen (auch mit der Leertaste)\nMarkierung setzen oder "
         "entfernen (Leertaste)",
         nullptr, "marktoggle"},
        {ID_MARK_ALLE_ENTFERNEN, "&Alle Markierungen entfernen",
         "Alle Markierungen entfernen\nAlle Markierungen entfernen", nullptr, nullptr},
        {ID_MARK_ERSTE, "Gehe zur &ersten Markierung",
         "Zur ersten Markierung\nZur ersten Markierung", nullptr, "markfirst"},
        {ID_MARK_VORHERIGE, "Gehe zur &vorhergehenden Markierung",
         "Zur vorhergehenden Markierung\nZur vorhergehenden Markierung", nullptr, "markprev"},
        // With Shift the choice grows to the mark, as with every jump.
        {ID_MARK_NAECHSTE, "Gehe zur &nächsten Markierung\tF3",
         "Zur nächsten Markierung\nZur nächsten Markierung (F3)", "F3; Shift+F3", "marknext"},
        {ID_MARK_LETZTE, "Gehe zur &letzten Markierung",
         "Zur letzten Markierung\nZur letzten Markierung", nullptr, "marklast"},
        {ID_MARK_WEGSCHREIBEN, "Markierungen &wegschreiben …",
         "Alle Markierungen in eine Datei schreiben\nAlle Markierungen wegschreiben", nullptr,
         nullptr},
        {ID_MARK_EINLESEN, "Markierungen e&inlesen …",
         "Markierungen aus einer Datei lesen, ohne die bestehenden Markierungen zu "
         "löschen\nMarkierungen einlesen",
         nullptr, nullptr},
        {ID_APP_ABOUT, "Inf&o über Pyxwell …",
         "Zeigt Programm-Informationen, Versionsnummer und Copyright an.\nInfo", nullptr, "about"},
        {ID_EDIT_UNDO, "&Rückgängig\tStrg+Z",
         "Nimmt die letzte Änderung zurück (ein getipptes Byte, ein Einfügen).\nRückgängig",
         "Ctrl+Z; Alt+Backspace", nullptr},
        {ID_EDIT_REDO, "&Wiederholen\tStrg+Y",
         "Bringt die zuletzt zurückgenommene Änderung wieder.\nWiederholen", "Ctrl+Y; Ctrl+Shift+Z",
         nullptr},
        {ID_EDIT_COPY, "&Kopieren\tStrg+C",
         "Kopiert die Auswahl, ohne Auswahl das Byte an der Schreibmarke, in die "
         "Zwischenablage.\nKopieren",
         "Ctrl+C; Ctrl+Ins", nullptr},
        {ID_KOPIEREN_HEX, "&Hex",
         "Kopiert die Auswahl als Hex-Bytes (4D 5A 90 00).\nKopieren als Hex", nullptr, nullptr},
        {ID_KOPIEREN_TEXT, "&Text",
         "Kopiert die Auswahl als Zeichen, wie der Zeichenbereich sie zeigt.\nKopieren als Text",
         nullptr, nullptr},
        {ID_KOPIEREN_C_ARRAY, "&C-Array",
         "Kopiert die Auswahl als C-Array ({ 0x4D, 0x5A }), 16 Byte je Zeile.\nKopieren als "
         "C-Array",
         nullptr, nullptr},
        {ID_KOPIEREN_BASE64, "&Base64", "Kopiert die Auswahl Base64-kodiert.\nKopieren als Base64",
         nullptr, nullptr},
        {ID_KOPIEREN_PYTHON, "&Python bytes",
         "Kopiert die Auswahl als Python bytes (b'\\x4d\\x5a'), 16 Byte je Zeile.\nKopieren als "
         "Python bytes",
         nullptr, nullptr},
        {ID_EDIT_PASTE, "&Einfügen\tStrg+V",
         "Überschreibt die Bytes ab der Schreibmarke mit dem Inhalt der Zwischenablage; die Datei "
         "wird nicht länger.\nEinfügen",
         "Ctrl+V; Shift+Ins", nullptr},
        {ID_EINFUEGEN_HEX, "&Hex",
         "Überschreibt ab der Schreibmarke mit Hex-Bytes, auch als C-Array oder Python bytes "
         "geschrieben.\nEinfügen als Hex",
         nullptr, nullptr},
        {ID_EINFUEGEN_TEXT, "&Text",
         "Überschreibt ab der Schreibmarke mit den Zeichen der Zwischenablage als "
         "Windows-1252-Bytes.\nEinfügen als Text",
         nullptr, nullptr},
        {ID_EINFUEGEN_BASE64, "&Base64",
         "Überschreibt ab der Schreibmarke mit den Base64-kodierten Bytes der "
         "Zwischenablage.\nEinfügen als Base64",
         nullptr, nullptr},
        {ID_EDIT_SELECT_ALL, "&Alles auswählen\tStrg+A",
         "Wählt die ganze Datei aus.\nAlles auswählen", "Ctrl+A", nullptr},
        {ID_BEREICH_AUSWAEHLEN, "&Bereich auswählen …\tStrg+E",
         "Wählt die Bytes von einem Anfang bis zu einem Ende oder mit einer Länge aus.\nBereich "
         "auswählen",
         "Ctrl+E", nullptr},
        {ID_MARKIERUNG_BIS_MARKIERUNG, "&Von Markierung bis Markierung",
         "Wählt die Bytes von der Markierung an oder vor der Schreibmarke bis vor die nächste "
         "Markierung aus.\nVon Markierung bis Markierung",
         nullptr, nullptr},
        {ID_BEREICH_SPEICHERN, "Bereich &speichern unter …",
         "Schreibt die ausgewählten Bytes mit ihren Änderungen in eine neue Datei.\nBereich "
         "speichern unter",
         nullptr, nullptr},
        {ID_PRUEFSUMMEN, "&Prüfsummen …",
         "Berechnet CRC-32, MD5, SHA-1 und SHA-256 der Auswahl oder der ganzen "
         "Datei.\nPrüfsummen",
         nullptr, nullptr},
        // Cutting and deleting would shorten the file, which never changes its length: the
        // keys are taken from the fields and do nothing.
        {ID_EDIT_CUT, nullptr, "", "Ctrl+X; Shift+Del", nullptr},
        // Pane switching: the view has no panes to switch.
        {ID_NEXT_PANE, nullptr, "", "F6", nullptr},
        {ID_PREV_PANE, nullptr, "", "Shift+F6", nullptr},
    };
    return commands;
}

// No keys give an empty list; otherwise listFromString splits at "; ", so "F3; Shift+F3" gives two
// sequences.
QList<QKeySequence> CCommandTable::Keys(const SCommand& command) {
    if (command.keys == nullptr)
        return {};
    return QKeySequence::listFromString(QString::fromLatin1(command.keys));
}

CCommandTable::CCommandTable(QMainWindow& window) : m_window(window) {
    for (const SCommand& command : Commands()) {
        // Parented to the window, which owns and deletes the action.
        auto* action = new QAction(&m_window);
        if (command.text != nullptr)
            action->setText(QString::fromUtf8(command.text));
        action->setStatusTip(Prompt(command.string));
        action->setToolTip(ToolTip(command.string));
        action->setIconVisibleInMenu(false);
        // One PNG at the toolbar size and one named @2x at twice that; Qt picks the one that fits
        // the screen's pixel density.
        if (command.icon != nullptr) {
            QIcon icon;
            const QString base =
                QStringLiteral(":/icons/%1").arg(QString::fromLatin1(command.icon));
            icon.addFile(base + QStringLiteral(".png"), TOOLBAR_IMAGE_SIZE);
            icon.addFile(base + QStringLiteral("@2x.png"), TOOLBAR_IMAGE_SIZE * 2);
            action->setIcon(icon);
        }
        // Keys go both to the action, as its shortcuts, and to m_accelerators, which the event
        // filter uses to keep them from the focused widget.
        if (command.keys != nullptr) {
            const QList<QKeySequence> keys = Keys(command);
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            // Editing commands: clipboard, undo and select-all keys, which a position bar field
            // may keep for itself (see eventFilter).
            const bool editing = command.id == ID_EDIT_COPY || command.id == ID_EDIT_CUT ||
                                 command.id == ID_EDIT_PASTE || command.id == ID_EDIT_UNDO ||
                                 command.id == ID_EDIT_REDO || command.id == ID_EDIT_SELECT_ALL;
            // Only the first key combination of each sequence is stored, which covers every
            // one-key shortcut the table lists.
            for (const QKeySequence& key : keys)
                m_accelerators.push_back({Normalized(key[0]), command.id, editing});
        }
        const int id = command.id;
        // Triggering goes through RunCommand, not straight to the handler, so a stale enabled
        // state cannot run a command whose rule now says no.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // Accelerators work wherever the focus is in the window, also with the menu bar
        // and the toolbar hidden.
        m_window.addAction(action);
        // m_actions is what Action, CreateMenus, FillToolBar and UpdateCommandUi find the actions
        // by.
        m_actions[id] = action;
    }
    // Installed on the application, the filter sees key events of every widget before they arrive;
    // eventFilter itself keeps to this window.
    QCoreApplication::instance()->installEventFilter(this);
}

// Cuts the idle updates and the key filter first, so neither calls into the table while its
// members are being destroyed.
CCommandTable::~CCommandTable() {
    disconnect(m_idleConnection);
    QCoreApplication::instance()->removeEventFilter(this);
}

// A later Bind for the same id replaces the earlier one. An empty enabled rule means enabled
// whenever there is a handler; an empty checked rule leaves the check state alone.
void CCommandTable::Bind(int id, Handler handler, Rule enabled, Rule checked) {
    m_bindings[id] = {std::move(handler), std::move(enabled), std::move(checked)};
}

void CCommandTable::CreateMenus() {
    for (const SMenu& layout : MenuLayout()) {
        QMenu* menu = m_window.menuBar()->addMenu(QString::fromUtf8(layout.title));
        for (int id : layout.ids) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id < 0) {
                // -1 takes the first submenu, -2 the second; a submenu holds only actions, no
                // separators or further submenus.
                const SMenu& sub = SubMenus().at(static_cast<size_t>(-id - 1));
                QMenu* submenu = menu->addMenu(QString::fromUtf8(sub.title));
                for (int item : sub.ids)
                    submenu->addAction(m_actions.at(item));
            } else if (id == ID_FILE_MRU_FILE1) {
                // The recent-file place gets a disabled placeholder entry instead of an action,
                // and the menu and the entry are remembered in m_pRecentMenu and
                // m_pRecentPlaceholder.
                m_pRecentMenu = menu;
                m_pRecentPlaceholder = menu->addAction(QStringLiteral("&Letzte Datei"));
                m_pRecentPlaceholder->setEnabled(false);
                m_pRecentPlaceholder->setStatusTip(QString::fromUtf8(RECENT_PROMPT));
            } else {
                menu->addAction(m_actions.at(id));
            }
        }
    }
}

void CCommandTable::FillToolBar(QToolBar* toolBar, QStatusBar* statusBar) {
    // Remembered so that eventFilter can swallow the status tips of this toolbar's buttons.
    m_pToolBar = toolBar;
    toolBar->setIconSize(TOOLBAR_IMAGE_SIZE);
    for (int id : ToolBarLayout()) {
        if (id == 0) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions.at(id);
        toolBar->addAction(action);
        // The prompt shows while a button is held down, not while the mouse passes over it.
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action))) {
            // The prompt is copied when the toolbar is filled; a later change of the action's
            // status tip is not followed.
            const QString prompt = action->statusTip();
            connect(button, &QToolButton::pressed, statusBar,
                    [statusBar, prompt] { statusBar->showMessage(prompt); });
            connect(button, &QToolButton::released, statusBar,
                    [statusBar] { statusBar->clearMessage(); });
        }
    }
}

void CCommandTable::StartIdleUpdate() {
    // aboutToBlock fires each time the event loop is about to wait, so the state is current
    // whenever the user can act; the direct call gives the first state at once.
    m_idleConnection =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &CCommandTable::UpdateCommandUi);
    UpdateCommandUi();
}

QAction* CCommandTable::Action(int id) const {
    const auto it = m_actions.find(id);
    // Unlike the at() lookups elsewhere, an unknown id gives nullptr.
    return it == m_actions.end() ? nullptr : it->second;
}

bool CCommandTable::IsEnabled(int id) const {
    const auto it = m_bindings.find(id);
    // No binding, or one without a handler, means disabled.
    if (it == m_bindings.end() || !it->second.handler)
        return false;
    return !it->second.enabled || it->second.enabled();
}

void CCommandTable::UpdateCommandUi() {
    for (const SCommand& command : Commands()) {
        // at() cannot fail here: the constructor made an action for each command.
        QAction* action = m_actions.at(command.id);
        action->setEnabled(IsEnabled(command.id));
        const auto it = m_bindings.find(command.id);
        // Only commands with a checked rule have their check state touched; the others keep
        // whatever checkable state they have.
        if (it != m_bindings.end() && it->second.checked) {
            // Checkable only while checked: an unchecked item shows no empty box.
            const bool checked = it->second.checked();
            action->setCheckable(checked);
            action->setChecked(checked);
        }
    }
}

// Asks the rule at the moment of the call rather than trusting the state of the last idle pass,
// and corrects the action's enabled state to match.
bool CCommandTable::RunCommand(int id) {
    const auto action = m_actions.find(id);
    if (action == m_actions.end())
        return false;
    const bool enabled = IsEnabled(id);
    action->second->setEnabled(enabled);
    if (!enabled)
        return false;
    // Returns true once the handler was called, also when it threw a CFileError; such an error
    // goes to m_fnError if one is set, and any other exception leaves RunCommand.
    try {
        // at() finds the binding, since IsEnabled returned true only for a bound handler.
        m_bindings.at(id).handler();
    } catch (const CFileError& error) {
        if (m_fnError)
            m_fnError(error);
    }
    // A command may change what others allow, so all states are refreshed at once instead of at
    // the next idle pass.
    UpdateCommandUi();
    return true;
}

// Asks with the same normalization the accelerators were stored with.
bool CCommandTable::IsAccelerator(QKeyCombination key) const {
    return FindAccelerator(Normalized(key)) != nullptr;
}

const CCommandTable::SAccelerator* CCommandTable::FindAccelerator(QKeyCombination key) const {
    // Linear search; if two commands share a key, the one earlier in Commands() wins.
    const auto it =
        std::find_if(m_accelerators.begin(), m_accelerators.end(),
                     [key](const SAccelerator& accelerator) { return accelerator.key == key; });
    return it == m_accelerators.end() ? nullptr : &*it;
}

bool CCommandTable::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        // Only widgets of this main window are handled; keys in dialogs and other windows, and
        // events for non-widget objects, pass untouched.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != &m_window)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const SAccelerator* accelerator = FindAccelerator(Normalized(key->keyCombination()));
        // The position bar's fields are ordinary text fields: copying and pasting there
        // works as everywhere else.
        if (accelerator == nullptr ||
            (accelerator->editing && m_fnIsEditingField && m_fnIsEditingField(widget)))
            return false;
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
    // The hover half of the pressed-only prompt in FillToolBar: status tip events of the toolbar's
    // direct children are swallowed.
    if (type == QEvent::StatusTip && m_pToolBar != nullptr && watched->parent() == m_pToolBar)
        return true;
    return false;
}
