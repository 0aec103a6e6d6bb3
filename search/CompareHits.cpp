#include "search/CompareHits.h"

namespace {

unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

int CompareHits(const SearchHit& a, const SearchHit& b, int field, int direction) {
    int result = 0;
    switch (field) {
    case HIT_FIELD_COUNT:
        result = Sign(a.count, b.count);
        break;
    case HIT_FIELD_NAME:
        result = CompareNoCase(a.name, b.name);
        break;
    case HIT_FIELD_DIRECTORY:
        result = CompareNoCase(a.directory, b.directory);
        break;
    case HIT_FIELD_MODIFIED:
        result = a.modifiedValid && b.modifiedValid ? Sign(a.modified, b.modified) : 0;
        break;
    case HIT_FIELD_SIZE:
        result = Sign(a.size, b.size);
        break;
    default:
        break;
    }
    return direction * result;
}
