/*
 * Cuts a text into fields at a separator and turns the dialog's pattern text into trimmed name
 * patterns. SplitNamePatterns asks ExtractField for field 1, 2, 3 and so on until it answers
 * false, so each lookup scans again from the start of the text.
 */
#include "search/ExtractField.h"

namespace {

constexpr char PATTERN_SEPARATOR = ';';
constexpr const char* PATTERN_SPACE = " \t\n\v\f\r";

// A field of blanks alone becomes empty and is kept, not dropped.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(PATTERN_SPACE);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(PATTERN_SPACE);
    return text.substr(first, last - first + 1);
}

} // namespace

bool ExtractField(const std::string& text, int n, char separator, std::string& field) {
    if (n < 1)
        return false;
    size_t start = 0;
    // Skips n - 1 separators: for "a;b", n = 2 gives "b", while n = 3 finds no second separator
    // and answers false.
    for (int i = 1; i < n; ++i) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos)
            return false;
        start = at + 1;
    }
    const size_t end = text.find(separator, start);
    // Without a further separator the field runs to the end, so "a;" with n = 2 gives an empty
    // field.
    field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

std::vector<std::string> SplitNamePatterns(const std::string& text) {
    std::vector<std::string> patterns;
    std::string field;
    for (int n = 1; ExtractField(text, n, PATTERN_SEPARATOR, field); ++n)
        patterns.push_back(Trimmed(field));
    return patterns;
}
