#include "app/CPyxwellApp.h"

// Placeholder profile access until the INI store is in place: every read gives its default
// and nothing is written.
int CPyxwellApp::GetProfileInt(const std::string&, const std::string&, int nDefault) const {
    return nDefault;
}

bool CPyxwellApp::WriteProfileInt(const std::string&, const std::string&, int) { return false; }

std::string CPyxwellApp::GetProfileString(const std::string&, const std::string&,
                                          const std::string& strDefault) const {
    return strDefault;
}

bool CPyxwellApp::WriteProfileString(const std::string&, const std::string&, const std::string&) {
    return false;
}

CPyxwellApp& AfxGetPyxApp() {
    static CPyxwellApp app;
    return app;
}
