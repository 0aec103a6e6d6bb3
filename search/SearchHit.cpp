#include "search/SearchHit.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr int MIN_YEAR = 100;
constexpr int MAX_YEAR = 9999;

} // namespace

void SetHitModified(SearchHit& hit, time_t mtime) {
    struct tm local {};
    hit.modifiedValid = false;
    hit.modified = 0;
    if (::localtime_r(&mtime, &local) == nullptr)
        return;
    const int year = local.tm_year + 1900;
    if (year < MIN_YEAR || year > MAX_YEAR)
        return;
    hit.modified = static_cast<int64_t>(::timegm(&local));
    hit.modifiedValid = true;
}

std::string HitFieldText(const SearchHit& hit, int field) {
    char text[64];
    switch (field) {
    case HIT_FIELD_COUNT:
        std::snprintf(text, sizeof text, "%" PRId64, hit.count);
        return text;
    case HIT_FIELD_NAME:
        return hit.name;
    case HIT_FIELD_DIRECTORY:
        return hit.directory;
    case HIT_FIELD_MODIFIED: {
        int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
        struct tm parts {};
        const auto t = static_cast<time_t>(hit.modified);
        if (hit.modifiedValid && ::gmtime_r(&t, &parts) != nullptr) {
            day = parts.tm_mday;
            month = parts.tm_mon + 1;
            year = parts.tm_year + 1900;
            hour = parts.tm_hour;
            minute = parts.tm_min;
            second = parts.tm_sec;
        }
        std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", day, month, year, hour,
                      minute, second);
        return text;
    }
    case HIT_FIELD_SIZE:
        std::snprintf(text, sizeof text, "%" PRId64, hit.size);
        return text;
    default:
        return {};
    }
}
