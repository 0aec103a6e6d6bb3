#include "search/ExtractField.h"

bool ExtractField(const std::string& text, int n, char separator, std::string& field) {
    if (n < 1)
        return false;
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos)
            return false;
        start = at + 1;
    }
    const size_t end = text.find(separator, start);
    field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}
