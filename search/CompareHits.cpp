/*
 * Orders two search hits by one chosen field and returns negative, zero or positive, times the
 * direction; a direction of -1 reverses the order, and an unknown field makes every pair equal.
 */
#include "search/CompareHits.h"

#include "text/AsciiCase.h"

namespace {

template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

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
        // A hit without a valid time ties with every other hit.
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
