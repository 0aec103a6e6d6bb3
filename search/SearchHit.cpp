/*
 * Sets the time of a search hit and writes each field of a hit as the result list shows it.
 * SetHitModified stores the local wall-clock time read as if it were UTC, and the formatter reads
 * it back with gmtime_r, so the digits shown are the local ones. The char* overload writes into
 * the caller's buffer without a terminating zero. The string overload also serves the name and the
 * directory.
 */
#include "search/SearchHit.h"

#include <charconv>
#include <string_view>

namespace {

constexpr int MIN_YEAR = 100;
constexpr int MAX_YEAR = 9999;

} // namespace

void SetHitModified(SearchHit& hit, time_t mtime) {
    struct tm local {};
    // Cleared first, so every early return leaves an invalid time of 0.
    hit.modifiedValid = false;
    hit.modified = 0;
    if (::localtime_r(&mtime, &local) == nullptr)
        return;
    const int year = local.tm_year + 1900;
    if (year < MIN_YEAR || year > MAX_YEAR)
        return;
    // timegm reads the local parts as UTC. In a zone one hour ahead of UTC, 14:00 local is stored
    // as 14:00 of that day, not 13:00.
    hit.modified = static_cast<int64_t>(::timegm(&local));
    hit.modifiedValid = true;
}

size_t HitFieldText(const SearchHit& hit, int field, char* text) {
    // The size and time of a file not yet looked at show empty.
    const bool known = hit.size >= 0;
    switch (field) {
    case HIT_FIELD_COUNT:
        // An int64_t needs at most 20 characters, which fits within HIT_TEXT_ROOM.
        return static_cast<size_t>(std::to_chars(text, text + HIT_TEXT_ROOM, hit.count).ptr - text);
    case HIT_FIELD_SIZE:
        if (!known)
            return 0;
        return static_cast<size_t>(std::to_chars(text, text + HIT_TEXT_ROOM, hit.size).ptr - text);
    case HIT_FIELD_MODIFIED: {
        if (!known)
            return 0;
        struct tm parts {};
        const auto t = static_cast<time_t>(hit.modified);
        // An invalid time gives a fixed marker of the same 19-character length as the pattern.
        if (!hit.modifiedValid || ::gmtime_r(&t, &parts) == nullptr) {
            static constexpr std::string_view INVALID = "-1.-1.-001 -1:-1:-1";
            INVALID.copy(text, INVALID.size());
            return INVALID.size();
        }
        // "dd.mm.yyyy hh:mm:ss"; the year lies between 100 and 9999.
        const auto digits = [&text](size_t at, int value, int n) {
            // Writes n digits from the right and pads with zeros, so day 7 becomes "07". The year
            // check keeps a year within its four places.
            for (int i = n - 1; i >= 0; --i, value /= 10)
                text[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
        };
        static constexpr std::string_view PATTERN = "00.00.0000 00:00:00";
        // The pattern supplies the separators, and the digits then overwrite its zeros.
        PATTERN.copy(text, PATTERN.size());
        digits(0, parts.tm_mday, 2);
        digits(3, parts.tm_mon + 1, 2);
        digits(6, parts.tm_year + 1900, 4);
        digits(11, parts.tm_hour, 2);
        digits(14, parts.tm_min, 2);
        digits(17, parts.tm_sec, 2);
        return PATTERN.size();
    }
    default:
        return 0;
    }
}

std::string HitFieldText(const SearchHit& hit, int field) {
    if (field == HIT_FIELD_NAME)
        return hit.name;
    if (field == HIT_FIELD_DIRECTORY)
        return hit.directory;
    char text[HIT_TEXT_ROOM];
    // The string takes exactly the length answered, since the buffer has no terminating zero. An
    // unknown field gives an empty string.
    return {text, HitFieldText(hit, field, text)};
}
