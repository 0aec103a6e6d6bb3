/*
 * Keeps the recent-file entries of the "Datei" menu in step with the list. The constructor reads
 * the list from the profile and builds the entries, Add puts a path at the top and rebuilds, and
 * WriteList stores the list again. Each entry calls OnOpenRecentFile with the index it had when
 * built, so Rebuild must follow every change to the list. A file that no longer exists is
 * reported, dropped from the list and the menu rebuilt, and the open handler is not called.
 */
#include "frame/CRecentFileMenu.h"

#include "frame/CCommandTable.h"
#include "ui/DecodePath.h"
#include "frame/IFrameUi.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include <filesystem>
#include <system_error>
#include <utility>

CRecentFileMenu::CRecentFileMenu(CCommandTable& commands, IFrameUi& ui, CProfileStore& profile,
                                 OpenHandler open)
    : m_commands(commands), m_ui(ui), m_profile(profile), m_fnOpen(std::move(open)) {
    m_files.ReadList(m_profile);
    Rebuild();
}

void CRecentFileMenu::Add(const std::string& path) {
    m_files.Add(path);
    Rebuild();
}

void CRecentFileMenu::WriteList() {
    m_files.WriteList(m_profile);
}

void CRecentFileMenu::Rebuild() {
    // The entry being triggered may be among them: it goes once its signal is done.
    QMenu* menu = m_commands.RecentMenu();
    for (QAction* action : m_arActions) {
        menu->removeAction(action);
        action->deleteLater();
    }
    m_arActions.clear();
    const std::string curDir = std::filesystem::current_path().string();
    for (size_t i = 0; i < m_files.Count(); ++i) {
        QString name = DecodePath(m_files.GetDisplayName(i, curDir, RECENT_NAME_LENGTH));
        // A single '&' would mark the next letter as the menu shortcut; doubled, it shows as
        // itself, so "A&B.bin" appears as "A&B.bin".
        name.replace(u'&', QStringLiteral("&&"));
        // The entry's number, shown after '&', becomes its keyboard shortcut: the first entry
        // reads "&1 name".
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), menu);
        action->setStatusTip(QString::fromUtf8(CCommandTable::RECENT_PROMPT));
        QObject::connect(action, &QAction::triggered, action, [this, i] { OnOpenRecentFile(i); });
        menu->insertAction(m_commands.RecentPlaceholder(), action);
        m_arActions.push_back(action);
    }
    // The placeholder shows only while the list is empty.
    m_commands.RecentPlaceholder()->setVisible(m_arActions.empty());
}

void CRecentFileMenu::OnOpenRecentFile(size_t index) {
    // The index was fixed when the entry was built; this guard covers a list that has since become
    // shorter.
    if (index >= m_files.Count())
        return;
    const std::string path = m_files[index];
    std::error_code error;
    // With the error_code overload, a failed check does not throw and counts as a missing file.
    if (!std::filesystem::exists(path, error)) {
        m_ui.ShowMessage(QStringLiteral("Die Datei %1 existiert nicht mehr.")
                             .arg(DecodePath(path))
                             .toStdString());
        m_files.Remove(index);
        Rebuild();
        return;
    }
    m_fnOpen(path);
}
