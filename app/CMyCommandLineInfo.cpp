#include "app/CMyCommandLineInfo.h"

#include "app/CPyxwellApp.h"

void CMyCommandLineInfo::ParseParam(const char* pszParam, bool, bool) {
    // An empty argument names nothing, so the next one is taken for the same place.
    if (m_app.m_strCmdFile.empty()) {
        m_app.m_strCmdFile = pszParam;
        if (!m_app.m_strCmdFile.empty()) {
            m_nShellCommand = FileOpen;
            m_strFileName = m_app.m_strCmdFile;
        }
    } else if (m_app.m_strCmdMarkFile.empty()) {
        m_app.m_strCmdMarkFile = pszParam;
    }
}
