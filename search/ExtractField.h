#pragma once

#include <string>
#include <vector>

// The n-th field (counted from 1) of a text cut at every `separator`. A text always has a
// first field, the empty text included, and a text that ends in the separator has an empty
// last field. False when the text holds fewer than n - 1 separators.
bool ExtractField(const std::string& text, int n, char separator, std::string& field);

// The name patterns of the dialog's pattern text: its fields at ';', each without the white
// space around it (blank, tab, line feed, vertical tab, form feed, return). Empty fields stay.
[[nodiscard]] std::vector<std::string> SplitNamePatterns(const std::string& text);
