#pragma once

#include <string>

class CPyxwellApp;

// Takes the command-line arguments one by one: the first names the data file, the second a
// marks file, and further ones are ignored. No switch is recognised here: a switch arrives
// without its "-" and is taken as a file name.
class CMyCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen };

    explicit CMyCommandLineInfo(CPyxwellApp& app) : m_app(app) {}
    virtual ~CMyCommandLineInfo() = default;
    CMyCommandLineInfo(const CMyCommandLineInfo&) = delete;
    CMyCommandLineInfo& operator=(const CMyCommandLineInfo&) = delete;

    // `bFlag` says that a "-" was taken off, `bLast` that this is the last argument; neither
    // changes how the argument is taken.
    virtual void ParseParam(const char* pszParam, bool bFlag, bool bLast);

    // What start-up does: open m_strFileName, or make an empty document.
    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;

private:
    CPyxwellApp& m_app;
};
