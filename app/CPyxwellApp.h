#pragma once

#include "app/ProfileKeys.h"
#include "platform/CProfileStore.h"

#include <optional>
#include <string>

// The program's version as the program file carries it.
extern const char* const PYX_VERSION_TEXT;

// The program's one application object: the command-line file and marks file, and the
// profile.
//
// Start-up, in this order:
//   1. SetProfilePath(), before anything reads the profile;
//   2. ParseCommandLine(argc, argv, message): when it answers an exit code, print `message`
//      on standard output and end with that code; otherwise go on;
//   3. open m_strCmdFile when it is not empty, with the marks of m_strCmdMarkFile, and compare
//      it with m_strCmdCompareFile when that is not empty; else make an empty document;
//   4. ClearCommandLine(), so that later opens never read a marks file by themselves.
class CPyxwellApp {
public:
    // The data file from the command line; emptied at the end of start-up.
    std::string m_strCmdFile;
    // The marks file from the command line; read only at the first open.
    std::string m_strCmdMarkFile;
    // The file that "--vergleich" names, compared with the data file once it is open.
    std::string m_strCmdCompareFile;

    // Points the profile at the per-user INI file of the running program file.
    void SetProfilePath();
    // The profile file for the program file `programFile`, <base>.ini with <base> its name
    // without directory and extension, in the first of: the directory "U3_APP_DATA_PATH";
    // "APPDATA"/<base>; $XDG_CONFIG_HOME/<base>; ~/.config/<base>. Creates that directory
    // (one level; failures are silent). Empty when there is no home to put it in.
    [[nodiscard]] static std::string ProfilePathFor(const std::string& programFile);
    // The running program file's full path.
    [[nodiscard]] static std::string ProgramFile();

    // Reads the arguments after argv[0]: the data file and a marks file; further ones are
    // ignored. "--help" and "--version" answer 0 with the text to print in `message`;
    // "--vergleich OTHER" (or "--vergleich=OTHER") names a file to compare the data file with,
    // and without its file or without a data file answers 2 with the error in `message`; "--"
    // makes every later argument a file name; any other argument starting with "-" is a
    // file name without that "-". A leading "/" is kept: it starts an absolute path.
    // No value means: go on with start-up.
    std::optional<int> ParseCommandLine(int argc, const char* const* argv, std::string& message);
    // The end of start-up: the command-line files are done with.
    void ClearCommandLine();

    // Profile access on the INI file named by the profile path. Reads give the default when
    // the file, the section or the key is missing or unreadable.
    [[nodiscard]] int GetProfileInt(const std::string& section, const std::string& key,
                                    int nDefault) const;
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    [[nodiscard]] std::string GetProfileString(const std::string& section, const std::string& key,
                                               const std::string& strDefault = "") const;
    bool WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value);

    // The profile itself, handed to the windows and dialogs that read or write options.
    [[nodiscard]] CProfileStore& Profile() { return m_profile; }
    [[nodiscard]] const std::string& GetProfileName() const { return m_profile.Path(); }
    void SetProfileName(std::string path) { m_profile.SetPath(std::move(path)); }

private:
    // Reading refreshes the cached file, hence mutable behind the const readers.
    mutable CProfileStore m_profile;
};

// The one application object of the process.
CPyxwellApp& AfxGetPyxApp();
