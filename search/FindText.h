#pragma once

#include "search/ContentPattern.h"

#include <cstdint>
#include <string>
#include <vector>

// What the search in the open file looks for, from what was typed: a text, each character as
// its Windows-1252 byte, or hex bytes, two digits each, with or without spaces between them
// ("4D 5A" or "4D5A"; a lone digit between spaces is one byte). Up to CONTENT_PATTERN_MAX
// bytes. Hex bytes are always compared exactly; a text ignores the case of ASCII letters
// unless bCase. On bad input answers false with the message for the user.
bool ParseFindText(const std::u32string& text, bool bHex, bool bCase, ContentPattern& pattern,
                   std::string& message);

// Where the search in the open file goes with its hits (increasing): the first at or after the
// page start or, as a find in a text wraps around, the first of the file when none follows.
// nPos is -1 without hits.
struct SFoundPlace {
    int64_t nPos = -1;
    bool bWrapped = false;
};
[[nodiscard]] SFoundPlace FindFoundPlace(const std::vector<int64_t>& positions, int64_t nPageStart);
// What the status bar says of the hits found: their number, and that the search went on at
// the file's start.
[[nodiscard]] std::string FoundText(size_t nCount, bool bWrapped);
