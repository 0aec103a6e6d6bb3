/*
 * Checks CPyxwellApp::ParseCommandLine against a table of argument lists, comparing the returned
 * exit code, the data, marks and compare file names, and the message. It then checks that
 * CMyCommandLineInfo turns the first non-empty file name into an open command, and that
 * ClearCommandLine empties all three names.
 */
#include "app/CMyCommandLineInfo.h"
#include "app/CPyxwellApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One table row: cmdFile and markFile are the expected first and second file names, exitCode is
// set only when parsing ends the program, and compareFile defaults to empty for rows without
// --vergleich.
struct CommandLineCase {
    const char* name;
    std::vector<const char*> args; // after the program name
    const char* cmdFile;
    const char* markFile;
    std::optional<int> exitCode;
    const char* messagePart; // in the printed text when the program ends at once
    const char* compareFile = "";
};

TEST(CommandLine, ArgumentsAreTakenInOrder) {
    const CommandLineCase cases[] = {
        {"no argument", {}, "", "", std::nullopt, ""},
        {"data file", {"probe.bin"}, "probe.bin", "", std::nullopt, ""},
        {"data and marks file",
         {"probe.bin", "probe.mrk"},
         "probe.bin",
         "probe.mrk",
         std::nullopt,
         ""},
        {"third argument ignored", {"a", "b", "c"}, "a", "b", std::nullopt, ""},
        {"absolute path kept",
         {"/daten/probe.bin", "/p"},
         "/daten/probe.bin",
         "/p",
         std::nullopt,
         ""},
        {"dash switch is a file name", {"-p"}, "p", "", std::nullopt, ""},
        {"only one dash taken off", {"--p"}, "-p", "", std::nullopt, ""},
        {"empty argument names nothing", {"", "a", "b"}, "a", "b", std::nullopt, ""},
        {"empty marks argument names nothing", {"a", "", "b"}, "a", "b", std::nullopt, ""},
        {"lone dash is empty", {"-", "a"}, "a", "", std::nullopt, ""},
        {"help", {"--help"}, "", "", 0, "Aufruf: app_tests [OPTION]... [DATEI [MARKIERUNGSDATEI]]"},
        {"help after files", {"a", "b", "--help"}, "a", "b", 0, "MARKIERUNGSDATEI"},
        {"version", {"--version"}, "", "", 0, "2.0.1.1"},
        {"double dash ends options", {"--", "--help", "-p"}, "--help", "-p", std::nullopt, ""},
        {"double dash after a file", {"a", "--", "--version"}, "a", "--version", std::nullopt, ""},
        {"compared with", {"a", "--vergleich", "b"}, "a", "", std::nullopt, "", "b"},
        {"compared with, joined", {"--vergleich=-b", "a", "m"}, "a", "m", std::nullopt, "", "-b"},
        {"compared with nothing", {"a", "--vergleich"}, "a", "", 2, "--vergleich verlangt"},
        {"compared with an empty name", {"a", "--vergleich="}, "a", "", 2, "--help"},
        {"nothing to compare", {"--vergleich", "b"}, "", "", 2, "braucht eine DATEI", "b"},
        {"double dash before",
         {"a", "--", "--vergleich", "b"},
         "a",
         "--vergleich",
         std::nullopt,
         ""},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // argv[0] is a full path, yet the help row expects "app_tests" in its usage line, so only
        // the path's last part may appear there.
        std::vector<const char*> argv = {"/usr/local/bin/app_tests"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CPyxwellApp app;
        // Starts non-empty so the else branch below proves that a parse which does not end the
        // program clears the message.
        std::string message = "alt";
        const std::optional<int> result =
            app.ParseCommandLine(static_cast<int>(argv.size()), argv.data(), message);
        EXPECT_EQ(result, c.exitCode);
        EXPECT_EQ(app.m_strCmdFile, c.cmdFile);
        EXPECT_EQ(app.m_strCmdMarkFile, c.markFile);
        EXPECT_EQ(app.m_strCmdCompareFile, c.compareFile);
        if (c.exitCode)
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
        else
            EXPECT_EQ(message, "");
    }
}

TEST(CommandLine, FirstFileBecomesTheShellCommand) {
    CPyxwellApp app;
    CMyCommandLineInfo info(app);
    EXPECT_EQ(info.m_nShellCommand, CMyCommandLineInfo::FileNew);
    // An empty argument is no file, so the command stays FileNew; the marks argument (third flag
    // true) does not replace the file name set just before.
    info.ParseParam("", false, false);
    EXPECT_EQ(info.m_nShellCommand, CMyCommandLineInfo::FileNew);
    info.ParseParam("probe.bin", false, false);
    info.ParseParam("probe.mrk", false, true);
    EXPECT_EQ(info.m_nShellCommand, CMyCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, "probe.bin");
    // Set by hand so that ClearCommandLine is seen to empty the compare name as well.
    app.m_strCmdCompareFile = "alt.bin";
    app.ClearCommandLine();
    EXPECT_EQ(app.m_strCmdFile, "");
    EXPECT_EQ(app.m_strCmdMarkFile, "");
    EXPECT_EQ(app.m_strCmdCompareFile, "");
}

} // namespace
