/*
 * Splits at the last "/" and then at the last "." of the name: "/a/b.tar.gz" gives "/a/", "b.tar"
 * and ".gz", and ".profile" gives an empty file name.
 */
#include "app/CUtil.h"

void CUtil::SplitPath(const std::string& path) {
    const auto slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    m_strDrive.clear();
    m_strDir = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        m_strFName = name;
        m_strExt.clear();
    } else {
        m_strFName = name.substr(0, dot);
        m_strExt = name.substr(dot);
    }
}
