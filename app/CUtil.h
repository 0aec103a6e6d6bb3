#pragma once

#include <string>

// The four parts of a split path. On Linux the drive is always empty, the directory keeps
// its trailing "/" and the extension its leading "." (from the last dot of the file name),
// so drive + directory + file name + extension gives the path back.
class CUtil {
public:
    virtual ~CUtil() = default;

    void SplitPath(const std::string& path);

    std::string m_strDrive;
    std::string m_strDir;
    std::string m_strFName;
    std::string m_strExt;
};
