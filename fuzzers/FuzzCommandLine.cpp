/*
 * Runs the application's command-line parser on arguments cut from the fuzz input and checks what
 * it promises. An exit code must be 0 or 2 and come with a message; otherwise there is no message.
 * A marks file or a file to compare with needs a data file. Each file name kept must appear among
 * the arguments.
 */
#include "fuzzers/FuzzTargets.h"

#include "app/CPyxwellApp.h"

// Arguments are the input cut at its NUL bytes.
int FuzzCommandLine(const uint8_t* data, size_t size) {
    std::vector<std::string> args = SplitAtNul(data, size);
    // Stands in for the program name in argv[0], as a real command line has it.
    args.insert(args.begin(), "pyxwell");
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // The array ends with a null pointer, as argv does.
    argv.push_back(nullptr);

    CPyxwellApp app;
    std::string message;
    const auto exitCode = app.ParseCommandLine(static_cast<int>(args.size()), argv.data(), message);
    if (exitCode.has_value()) {
        FuzzCheck((*exitCode == 0 || *exitCode == 2) && !message.empty(),
                  "an exit without its text");
        return 0;
    }
    FuzzCheck(message.empty(), "a text without an exit");
    FuzzCheck(app.m_strCmdMarkFile.empty() || !app.m_strCmdFile.empty(),
              "a marks file without a data file");
    FuzzCheck(app.m_strCmdCompareFile.empty() || !app.m_strCmdFile.empty(),
              "a file to compare with but no data file");
    const auto given = [&](const std::string& name) {
        for (const std::string& arg : args) {
            // Also accepts an argument whose rest after its first character is the name, so
            // "-x.bin" counts for "x.bin".
            if (arg == name || (!arg.empty() && arg.substr(1) == name))
                return true;
        }
        return false;
    };
    FuzzCheck(app.m_strCmdFile.empty() || given(app.m_strCmdFile), "a data file not given");
    FuzzCheck(app.m_strCmdMarkFile.empty() || given(app.m_strCmdMarkFile),
              "a marks file not given");
    return 0;
}
