/*
 * Finds the per-user profile file, reads the command line into the application object and passes
 * profile reads and writes on to its CProfileStore. ProfilePathFor takes its base name from
 * ProgramFile's path, picks a configuration directory from the environment and creates it.
 * ParseCommandLine walks the arguments itself and handles the long options. It hands every other
 * argument to CMyCommandLineInfo, which writes into m_strCmdFile and m_strCmdMarkFile. The compare
 * file is stored directly, and whether a data file goes with it is checked only after all
 * arguments are seen.
 */
#include "app/CPyxwellApp.h"

#include "app/CMyCommandLineInfo.h"
#include "app/CUtil.h"

#include <cstdlib>
#include <string_view>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const PYX_VERSION_TEXT = PYX_VERSION;

namespace {

constexpr const char* DEFAULT_BASE = "pyxwell";
constexpr std::string_view OPTION_COMPARE = "--vergleich";
constexpr int EXIT_USAGE = 2;
// Owner-only directories: read, write and search for the user, nothing for group or others.
constexpr mode_t PROFILE_DIR_MODE = 0700;

// A variable set to nothing counts as not set, as it did for the platform.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string HomeDirectory() {
    if (const char* home = Env("HOME"))
        return home;
    // Without HOME, the home directory comes from the password database; sysconf answers -1 when
    // the system sets no limit, and 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

std::string Usage(const std::string& program) {
    return "Aufruf: " + program +
           " [OPTION]... [DATEI [MARKIERUNGSDATEI]]\n"
           "Zeigt den Inhalt einer Datei hexadezimal an.\n"
           "\n"
           "  DATEI             die anzuzeigende Datei\n"
           "  MARKIERUNGSDATEI  eine Markierungsdatei (.mrk), deren Markierungen beim\n"
           "                    Öffnen der Datei gesetzt werden\n"
           "  --vergleich ANDERE\n"
           "                    die DATEI mit der Datei ANDERE vergleichen; der Anfang\n"
           "                    jedes Unterschieds wird markiert\n"
           "  --help            diese Hilfe anzeigen und beenden\n"
           "  --version         die Version anzeigen und beenden\n"
           "  --                alle folgenden Argumente als Dateinamen nehmen\n";
}

std::string UsageError(const std::string& program, const std::string& text) {
    return program + ": " + text + "\nWeitere Informationen mit »" + program + " --help«.\n";
}

} // namespace

std::string CPyxwellApp::ProgramFile() {
    std::string buffer(256, '\0');
    for (;;) {
        // readlink writes no terminating NUL and silently cuts a long path, so a result that fills
        // the buffer may be cut: the buffer doubles (256, 512, 1024, ...) until the path is
        // shorter than it.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        // When the link cannot be read, the default name is returned, and ProfilePathFor takes its
        // base from that.
        if (n < 0)
            return DEFAULT_BASE;
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // A program file replaced while it runs is reported with this mark after its name.
    constexpr std::string_view deleted = " (deleted)";
    if (buffer.ends_with(deleted))
        buffer.resize(buffer.size() - deleted.size());
    return buffer;
}

std::string CPyxwellApp::ProfilePathFor(const std::string& programFile) {
    CUtil parts;
    parts.SplitPath(programFile);
    // "/usr/bin/pyxwell-test.bin" gives the base "pyxwell-test", hence
    // ~/.config/pyxwell-test/pyxwell-test.ini when none of the variables is set.
    const std::string base = parts.m_strFName.empty() ? DEFAULT_BASE : parts.m_strFName;

    std::string dir;
    if (const char* u3 = Env("U3_APP_DATA_PATH")) {
        // This directory is used as it is, with no <base> folder inside it.
        dir = u3;
    } else if (const char* appData = Env("APPDATA")) {
        dir = Join(appData, base);
    } else {
        // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules ask.
        const char* xdg = Env("XDG_CONFIG_HOME");
        std::string config;
        if (xdg != nullptr && xdg[0] == '/') {
            config = xdg;
        } else {
            const std::string home = HomeDirectory();
            if (home.empty())
                return {};
            config = Join(home, ".config");
        }
        // The configuration folder itself is the platform's, like the Windows folder was;
        // a new account may not have it yet.
        ::mkdir(config.c_str(), PROFILE_DIR_MODE);
        dir = Join(config, base);
    }
    ::mkdir(dir.c_str(), PROFILE_DIR_MODE);
    // The mkdir results are ignored: an existing directory fails with EEXIST, and no other failure
    // is reported here.
    return Join(dir, base + ".ini");
}

void CPyxwellApp::SetProfilePath() {
    SetProfileName(ProfilePathFor(ProgramFile()));
}

std::optional<int> CPyxwellApp::ParseCommandLine(int argc, const char* const* argv,
                                                 std::string& message) {
    message.clear();
    // Messages name the program by the last part of argv[0], name and extension; without a usable
    // argv[0] the default name is used.
    std::string program = DEFAULT_BASE;
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        CUtil parts;
        parts.SplitPath(argv[0]);
        program = parts.m_strFName + parts.m_strExt;
    }
    CMyCommandLineInfo info(*this);
    // Cleared by "--": from then on no argument is taken as an option and none loses a leading
    // "-".
    bool bOptions = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] != nullptr ? argv[i] : "";
        bool bFlag = false;
        if (bOptions) {
            if (arg == "--") {
                bOptions = false;
                continue;
            }
            if (arg == "--help") {
                message = Usage(program);
                return 0;
            }
            if (arg == "--version") {
                message = std::string("Pyxwell ") + PYX_VERSION_TEXT + "\n";
                return 0;
            }
            if (arg == OPTION_COMPARE || arg.starts_with(std::string(OPTION_COMPARE) + "=")) {
                // The bare option takes the next argument, which ++i then skips; as the last
                // argument it leaves arg empty for the error below. "--vergleich=b.bin" loses its
                // 12-character prefix and leaves "b.bin".
                if (arg == OPTION_COMPARE)
                    arg = i + 1 < argc && argv[i + 1] != nullptr ? argv[++i] : "";
                else
                    arg.erase(0, OPTION_COMPARE.size() + 1);
                if (arg.empty()) {
                    message = UsageError(program, "--vergleich verlangt den Namen der Datei, "
                                                  "mit der verglichen wird");
                    return EXIT_USAGE;
                }
                m_strCmdCompareFile = arg;
                continue;
            }
            if (!arg.empty() && arg.front() == '-') {
                // "-x" reaches ParseParam as "x" and "--x" as "-x"; a lone "-" becomes empty and
                // so fills no file slot.
                arg.erase(0, 1);
                bFlag = true;
            }
        }
        info.ParseParam(arg.c_str(), bFlag, i == argc - 1);
    }
    // Checked after the loop, so the compare option may come before or after the data file.
    if (!m_strCmdCompareFile.empty() && m_strCmdFile.empty()) {
        message = UsageError(program, "--vergleich braucht eine DATEI, die verglichen wird");
        return EXIT_USAGE;
    }
    return std::nullopt;
}

void CPyxwellApp::ClearCommandLine() {
    m_strCmdFile.clear();
    m_strCmdMarkFile.clear();
    m_strCmdCompareFile.clear();
}

// The four profile accessors hand their arguments to m_profile unchanged; the const readers can do
// so because m_profile is mutable.
int CPyxwellApp::GetProfileInt(const std::string& section, const std::string& key,
                               int nDefault) const {
    return m_profile.GetInt(section, key, nDefault);
}

bool CPyxwellApp::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return m_profile.WriteInt(section, key, value);
}

std::string CPyxwellApp::GetProfileString(const std::string& section, const std::string& key,
                                          const std::string& strDefault) const {
    return m_profile.GetString(section, key, strDefault);
}

bool CPyxwellApp::WriteProfileString(const std::string& section, const std::string& key,
                                     const std::string& value) {
    return m_profile.WriteString(section, key, value);
}

CPyxwellApp& AfxGetPyxApp() {
    // A function-local static: made on the first call, initialised only once even when threads
    // race for it, and destroyed at process exit.
    static CPyxwellApp app;
    return app;
}
