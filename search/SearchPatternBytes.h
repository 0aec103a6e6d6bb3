#pragma once

#include <string>
#include <vector>

// The byte sequence of the twelve hex byte fields: the non-empty fields in field order, each
// as one byte; a single digit is taken with a leading "0". Empty fields leave no gap.
std::vector<unsigned char> HexFieldBytes(const std::vector<std::u32string>& fields);

// The Windows-1252 bytes of a text, one per character; false when a character has none.
bool TextTo1252(const std::u32string& text, std::string& bytes);
