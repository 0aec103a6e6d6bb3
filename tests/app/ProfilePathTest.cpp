/*
 * Checks where CPyxwellApp::ProfilePathFor puts the settings file under each mix of
 * U3_APP_DATA_PATH, APPDATA, XDG_CONFIG_HOME and HOME, and whether the profile's folder exists
 * afterwards. It also checks how the app reads and writes when that folder is missing. The fixture
 * clears the four variables before each test and restores them after, and In puts a fresh
 * temporary directory in place of {T}, so no case depends on the machine's own environment.
 */
#include "app/CPyxwellApp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

constexpr std::array<const char*, 4> VARIABLES = {"U3_APP_DATA_PATH", "APPDATA", "XDG_CONFIG_HOME",
                                                  "HOME"};

// Sets the profile's environment for one test and puts the old one back afterwards.
class ProfilePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < VARIABLES.size(); ++i) {
            const char* value = std::getenv(VARIABLES[i]);
            // An unset variable is saved as nullopt, not as an empty string, so TearDown unsets it
            // again instead of setting it empty.
            m_saved[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(VARIABLES[i]);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < VARIABLES.size(); ++i) {
            if (m_saved[i])
                ::setenv(VARIABLES[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(VARIABLES[i]);
        }
    }
    // `value` with "{T}" replaced by the temporary directory.
    [[nodiscard]] std::string In(const std::string& value) const {
        std::string out = value;
        // Replaces every occurrence, e.g. "{T}/a:{T}/b" gets the directory twice.
        for (auto at = out.find("{T}"); at != std::string::npos; at = out.find("{T}"))
            out.replace(at, 3, m_dir.Path());
        return out;
    }
    static bool IsDirectory(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    TempDir m_dir;
    std::array<std::optional<std::string>, VARIABLES.size()> m_saved;
};

struct PathCase {
    const char* name;
    const char* u3;      // nullptr: not set
    const char* appData; // nullptr: not set
    const char* xdg;     // nullptr: not set
    const char* home;    // nullptr: not set
    const char* program;
    const char* expected; // "{T}" is the temporary directory
    bool bDirCreated;     // the profile's directory exists afterwards
};

TEST_F(ProfilePathTest, FollowsEnvironmentAndProgramName) {
    // The U3 value is over 300 characters (200 + 100 plus the temporary directory and slashes), so
    // the case checks that a value past 260 characters is read whole. Its parent is made below,
    // before the cases run.
    const std::string longParent = "{T}/" + std::string(200, 'l');
    const std::string longU3 = longParent + "/" + std::string(100, 'm');
    const std::string longExpected = longU3 + "/pyxwell.ini";
    const PathCase cases[] = {
        {"U3 wins over everything", "{T}/u3", "{T}/roaming", "{T}/cfg", "{T}/home",
         "/usr/bin/pyxwell", "{T}/u3/pyxwell.ini", true},
        {"U3 with trailing slash", "{T}/u3/", nullptr, nullptr, "{T}/home", "/usr/bin/pyxwell",
         "{T}/u3/pyxwell.ini", true},
        {"U3 longer than 260 characters read whole", longU3.c_str(), nullptr, nullptr, "{T}/home",
         "/usr/bin/pyxwell", longExpected.c_str(), true},
        {"APPDATA gets a folder of the base name", nullptr, "{T}/roaming", "{T}/cfg", "{T}/home",
         "/usr/bin/pyxwell", "{T}/roaming/pyxwell/pyxwell.ini", true},
        {"empty U3 counts as not set", "", "{T}/roaming", nullptr, "{T}/home", "/usr/bin/pyxwell",
         "{T}/roaming/pyxwell/pyxwell.ini", true},
        {"XDG_CONFIG_HOME", nullptr, nullptr, "{T}/cfg", "{T}/home", "/usr/bin/pyxwell",
         "{T}/cfg/pyxwell/pyxwell.ini", true},
        {"~/.config without XDG_CONFIG_HOME", nullptr, nullptr, nullptr, "{T}/home",
         "/usr/bin/pyxwell", "{T}/home/.config/pyxwell/pyxwell.ini", true},
        {"relative XDG_CONFIG_HOME is ignored", nullptr, nullptr, "relative", "{T}/home",
         "/usr/bin/pyxwell", "{T}/home/.config/pyxwell/pyxwell.ini", true},
        {"renamed program file", nullptr, nullptr, "{T}/cfg", "{T}/home", "/opt/x/hexer.bin",
         "{T}/cfg/hexer/hexer.ini", true},
        {"renamed program file under U3", "{T}/u3", nullptr, nullptr, "{T}/home", "/opt/x/hexer",
         "{T}/u3/hexer.ini", true},
        {"only one level is created", nullptr, "{T}/missing/roaming", nullptr, "{T}/home",
         "/usr/bin/pyxwell", "{T}/missing/roaming/pyxwell/pyxwell.ini", false},
    };
    // These folders exist before any case runs. The "only one level" case relies on {T}/missing
    // never being made, so its profile folder must not appear.
    for (const std::string& existing :
         {std::string("{T}/home"), std::string("{T}/roaming"), longParent})
        ASSERT_EQ(::mkdir(In(existing).c_str(), 0700), 0);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets or unsets all four variables, so nothing carries over from the case
        // before.
        const std::pair<const char*, const char*> values[] = {{"U3_APP_DATA_PATH", c.u3},
                                                              {"APPDATA", c.appData},
                                                              {"XDG_CONFIG_HOME", c.xdg},
                                                              {"HOME", c.home}};
        for (const auto& [variable, value] : values) {
            if (value != nullptr)
                ::setenv(variable, In(value).c_str(), 1);
            else
                ::unsetenv(variable);
        }
        const std::string path = CPyxwellApp::ProfilePathFor(c.program);
        EXPECT_EQ(path, In(c.expected));
        // The folder checked is everything before the last slash, e.g. {T}/cfg/pyxwell for
        // {T}/cfg/pyxwell/pyxwell.ini.
        EXPECT_EQ(IsDirectory(path.substr(0, path.rfind('/'))), c.bDirCreated);
    }
}

// With the folder missing, the write returns false and reads give the caller's defaults, including
// CW_USEDEFAULT for the window keys.
TEST_F(ProfilePathTest, UncreatableDirectoryGivesDefaultsAndSilentWrites) {
    ::setenv("APPDATA", In("{T}/missing/roaming").c_str(), 1);
    CPyxwellApp app;
    app.SetProfileName(CPyxwellApp::ProfilePathFor("/usr/bin/pyxwell"));
    EXPECT_FALSE(app.WriteProfileInt(PROFILE_PARAM, PROFILE_ADR_HEX, 1));
    EXPECT_EQ(app.GetProfileInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0), 0);
    EXPECT_EQ(app.GetProfileInt(PROFILE_WINDOW, PROFILE_X, CW_USEDEFAULT), CW_USEDEFAULT);
}

// The profile name follows the program's base name, so a value written for pyxwell is absent for
// hexer and reads as the default 0.
TEST_F(ProfilePathTest, SettingsOfAnotherProgramNameAreNotFound) {
    ::setenv("XDG_CONFIG_HOME", In("{T}/cfg").c_str(), 1);
    CPyxwellApp app;
    app.SetProfileName(CPyxwellApp::ProfilePathFor("/usr/bin/pyxwell"));
    ASSERT_TRUE(app.WriteProfileInt(PROFILE_PARAM, PROFILE_ADR_HEX, 1));
    app.SetProfileName(CPyxwellApp::ProfilePathFor("/usr/bin/hexer"));
    EXPECT_EQ(app.GetProfileInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0), 0);
}

// ProgramFile is the running binary, here the test executable, so SetProfilePath gives
// {T}/app_tests.ini under U3.
TEST_F(ProfilePathTest, SetProfilePathUsesTheRunningProgramFile) {
    ::setenv("U3_APP_DATA_PATH", In("{T}").c_str(), 1);
    EXPECT_EQ(CPyxwellApp::ProgramFile().substr(CPyxwellApp::ProgramFile().rfind('/') + 1),
              "app_tests");
    CPyxwellApp app;
    app.SetProfilePath();
    EXPECT_EQ(app.GetProfileName(), In("{T}/app_tests.ini"));
}

} // namespace
