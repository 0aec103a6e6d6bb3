#pragma once

#include "search/ContentPattern.h"

#include <string>

// What the search in the open file looks for, from what was typed: a text, each character as
// its Windows-1252 byte, or hex bytes, two digits each, with or without spaces between them
// ("4D 5A" or "4D5A"; a lone digit between spaces is one byte). Up to CONTENT_PATTERN_MAX
// bytes. Hex bytes are always compared exactly; a text ignores the case of ASCII letters
// unless bCase. On bad input answers false with the message for the user.
bool ParseFindText(const std::u32string& text, bool bHex, bool bCase, ContentPattern& pattern,
                   std::string& message);
