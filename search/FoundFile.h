#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// One regular file reported by the directory walk.
struct FoundFile {
    std::string name;      // without directory
    std::string path;      // directory followed by name
    std::string directory; // absolute, ending in "/"
    // Of the file itself, also when it was reached through a link; -1 when the walk was told
    // not to look (CSuchen::m_bFileStamps) and the listing said it is a regular file.
    int64_t size = 0;
    time_t modified = 0; // last write, seconds since the epoch; 0 when size is -1
};
