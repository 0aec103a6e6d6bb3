#pragma once

#include "app/CRecentFileList.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CCommandTable;
class CProfileStore;
class IFrameUi;
class QAction;

// The recent-file list and its entries in the "Datei" menu: read from the profile when the
// window is made and written back when it closes. Choosing an entry opens its file; an entry
// whose file is gone says so and leaves the list.
class CRecentFileMenu {
public:
    // The entries of the list, and the characters their names are shortened to in the menu.
    static constexpr size_t RECENT_FILES = 8;
    static constexpr size_t RECENT_NAME_LENGTH = 30;

    // `open` opens a file the way the window opens every file, which then calls Add.
    using OpenHandler = std::function<void(const std::string& path)>;

    // Reads the list and fills the menu of `commands`.
    CRecentFileMenu(CCommandTable& commands, IFrameUi& ui, CProfileStore& profile,
                    OpenHandler open);
    CRecentFileMenu(const CRecentFileMenu&) = delete;
    CRecentFileMenu& operator=(const CRecentFileMenu&) = delete;

    // A file just opened (a full path) goes to the top.
    void Add(const std::string& path);
    // Inside a profile batch (CRecentFileList::WriteList says why).
    void WriteList();

    [[nodiscard]] const CRecentFileList& Files() const { return m_files; }
    // The entries in menu order.
    [[nodiscard]] const std::vector<QAction*>& Actions() const { return m_arActions; }

private:
    void Rebuild();
    void OnOpenRecentFile(size_t index);

    CCommandTable& m_commands;
    IFrameUi& m_ui;
    CProfileStore& m_profile;
    OpenHandler m_fnOpen;
    CRecentFileList m_files{RECENT_FILES};
    std::vector<QAction*> m_arActions;
};
