#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// The fields of a result row, in the order of the full column set.
constexpr int HIT_FIELD_COUNT = 0;
constexpr int HIT_FIELD_NAME = 1;
constexpr int HIT_FIELD_DIRECTORY = 2;
constexpr int HIT_FIELD_MODIFIED = 3;
constexpr int HIT_FIELD_SIZE = 4;
constexpr int HIT_FIELDS = 5;

// One found file, the record behind a row of the result list.
struct SearchHit {
    // Occurrences of the content pattern; 0 until the content pass has scanned the file. 64
    // bits, since a large file can hold more occurrences than a 32-bit count holds.
    int64_t count = 0;
    std::string name;      // without directory
    std::string directory; // ending in "/"
    // The last write as local wall-clock time, counted in seconds from 1970-01-01 00:00 as if
    // that clock were UTC; local times then compare as the user reads them, across changes of
    // daylight saving time too.
    int64_t modified = 0;
    // False when the time cannot be shown as a date of the years 100 to 9999.
    bool modifiedValid = false;
    // -1 while not known: the walk of a search by content leaves a file's size and time to
    // the content pass, which opens the file anyway.
    int64_t size = 0;
};

// Sets the hit's modification time from a file time (seconds since the epoch).
void SetHitModified(SearchHit& hit, time_t mtime);

// The text of one field as the list shows it: the count and the size in plain decimal, the
// time as "dd.mm.yyyy hh:mm:ss" (every part -1 when the time is invalid); the size and the
// time are empty while the size is not known (-1).
std::string HitFieldText(const SearchHit& hit, int field);
// The same for the count, the size and the time, written to `text`, which holds
// HIT_TEXT_ROOM bytes; answers the length.
constexpr size_t HIT_TEXT_ROOM = 32;
size_t HitFieldText(const SearchHit& hit, int field, char* text);
