#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// One regular file reported by the directory walk.
struct FoundFile {
    std::string name;      // without directory
    std::string path;      // directory followed by name
    std::string directory; // absolute, ending in "/"
    int64_t size = 0;      // of the file itself, also when it was reached through a link
    time_t modified = 0;   // last write, seconds since the epoch
};
