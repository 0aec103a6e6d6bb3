#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct SearchHit;

// The counts of the files a content pass has scanned, by file identity. A file listed under
// several names (a symbolic link and its target, hard links) is read once: its other rows get
// the same count. Only hits of equal size and time can be one file, so only they are
// identified (a stat each), and only from a size on where reading costs more than the stat; a
// file changed in between counts as another file. Hits are known by their paths: the records
// themselves may go once Remember has been called.
class CScannedFiles {
public:
    // Smaller files are read again rather than identified.
    static constexpr int64_t MIN_SHARED_SIZE = 128 * 1024;

    // The identity of the file at a path, links followed.
    struct Key {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Key&) const = default;
    };
    // False when the path names no regular file that can be stat'ed.
    static bool KeyOf(const std::string& path, Key& key);

    // Before the scan of a hit: true with the count when its file was scanned under another
    // name.
    bool Find(const SearchHit& hit, int64_t& count);
    // After a complete scan of the hit's file.
    void Remember(const SearchHit& hit, int64_t count);

private:
    struct Stamp {
        int64_t size;
        int64_t modified;
        bool operator==(const Stamp&) const = default;
    };
    struct StampHash {
        size_t operator()(const Stamp& stamp) const;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    // The hits of one size and time: the first is identified only when a second one comes.
    struct Group {
        std::string first; // path
        bool firstCounted = false;
        int64_t firstCount = 0;
        bool identified = false;
    };

    static Stamp StampOf(const SearchHit& hit);

    std::unordered_map<Stamp, Group, StampHash> m_groups;
    std::unordered_map<std::string, Key> m_keys; // by path
    std::unordered_map<Key, int64_t, KeyHash> m_counts;
};
