#pragma once

#include <cstdint>

// A stretch of a file: `nLength` bytes from `nStart`.
struct SByteRange {
    int64_t nStart = 0;
    int64_t nLength = 0;
};
