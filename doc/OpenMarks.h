#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The marks a file gets as it opens: those of a marks file (the one named on the command
// line), then found positions (the file search's occurrences), which replace any others.
// Both empty: the file opens without marks.
struct OpenMarks {
    std::string strMarksFile;
    // In any order, equal ones kept.
    std::vector<int64_t> arPositions;
};
