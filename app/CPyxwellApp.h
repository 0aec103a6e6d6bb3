#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program's one application object: the command-line file and marks file, the pending
// marks that the file search hands to the next opened file, and the profile.
class CPyxwellApp {
public:
    // The data file from the command line; emptied at the end of start-up.
    std::string m_strCmdFile;
    // The marks file from the command line; read only at the first open.
    std::string m_strCmdMarkFile;
    // Positions that become the marks of the next file the document opens.
    std::vector<int64_t> m_arPendingMarks;

    // Profile access on the INI file named by the profile path. Reads give the default when
    // the file, the section or the key is missing or unreadable.
    [[nodiscard]] int GetProfileInt(const std::string& section, const std::string& key,
                                    int nDefault) const;
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    [[nodiscard]] std::string GetProfileString(const std::string& section,
                                               const std::string& key,
                                               const std::string& strDefault = "") const;
    bool WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value);

    [[nodiscard]] const std::string& GetProfileName() const { return m_strProfileName; }
    void SetProfileName(std::string path) { m_strProfileName = std::move(path); }

private:
    std::string m_strProfileName;
};

// The one application object of the process.
CPyxwellApp& AfxGetPyxApp();
