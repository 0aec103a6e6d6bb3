#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <map>
#include <vector>

class CFileError;
class QAction;
class QMainWindow;
class QMenu;
class QStatusBar;
class QToolBar;

// The commands of the main window's menu, toolbar and accelerator table: one record per
// command with its texts, keys and toolbar image, the layouts of the menu bar and the toolbar,
// and one action per command. The window binds a handler and an enabling rule to each command
// it handles; a command without a handler is always disabled. The rules are evaluated whenever
// the event loop goes idle and again just before a command runs, so a disabled command never
// runs. An accelerator key is taken from whichever widget of the window has the focus.
class CCommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Rule = std::function<bool()>;

    // One record of the table.
    struct SCommand {
        int id;
        const char* text;   // menu text, the key name after "\t"; nullptr: no menu item
        const char* string; // status prompt, then after "\n" the tooltip
        const char* keys;   // key sequences in portable form, "; " between several
        const char* icon;   // toolbar image name; nullptr: not on the toolbar
    };
    [[nodiscard]] static const std::vector<SCommand>& Commands();
    // The keys of a command's record; none for a command without keys.
    [[nodiscard]] static QList<QKeySequence> Keys(const SCommand& command);

    // Creates the actions on the window; they work wherever the focus is in it.
    explicit CCommandTable(QMainWindow& window);
    ~CCommandTable() override;
    CCommandTable(const CCommandTable&) = delete;
    CCommandTable& operator=(const CCommandTable&) = delete;

    // enabled and checked may be empty: always enabled, not a checked item.
    void Bind(int id, Handler handler, Rule enabled = {}, Rule checked = {});
    // Shows a file error that ended a command's handler.
    void SetErrorHandler(std::function<void(const CFileError&)> onError) {
        m_fnError = std::move(onError);
    }
    // Widgets where the clipboard and undo keys keep their ordinary meaning.
    void SetEditingField(std::function<bool(const QObject*)> isEditingField) {
        m_fnIsEditingField = std::move(isEditingField);
    }

    // The menus of the menu bar. The recent-file entries go before RecentPlaceholder() in
    // RecentMenu().
    void CreateMenus();
    // The toolbar's buttons; the prompt of a button shows in the status bar while it is held.
    void FillToolBar(QToolBar* toolBar, QStatusBar* statusBar);
    // From now on the rules are evaluated whenever the event loop goes idle.
    void StartIdleUpdate();

    [[nodiscard]] QMenu* RecentMenu() const { return m_pRecentMenu; }
    [[nodiscard]] QAction* RecentPlaceholder() const { return m_pRecentPlaceholder; }
    [[nodiscard]] QAction* Action(int id) const;
    // Whether the key is one of the commands' keys, those that nothing handles included.
    [[nodiscard]] bool IsAccelerator(QKeyCombination key) const;

    // Evaluates every enabling rule and checked state now.
    void UpdateCommandUi();
    // Runs a command the way the menu, the toolbar and the keys do: only when its rule
    // allows it at this moment. False when it did not run.
    bool RunCommand(int id);

    // The prompt of every recent-file entry.
    static constexpr const char* RECENT_PROMPT = "Öffnet dieses Dokument.";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SBinding {
        Handler handler;
        Rule enabled;
        Rule checked;
    };
    // A key of the accelerator table and its command.
    struct SAccelerator {
        QKeyCombination key;
        int id;
        bool editing; // a clipboard or undo key
    };

    [[nodiscard]] bool IsEnabled(int id) const;
    [[nodiscard]] const SAccelerator* FindAccelerator(QKeyCombination key) const;

    QMainWindow& m_window;
    std::map<int, QAction*> m_actions;
    std::map<int, SBinding> m_bindings;
    std::vector<SAccelerator> m_accelerators;
    QToolBar* m_pToolBar = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    std::function<void(const CFileError&)> m_fnError;
    std::function<bool(const QObject*)> m_fnIsEditingField;
    QMetaObject::Connection m_idleConnection;
};
