#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

// The counts of the files a content pass has scanned, by file identity: a file listed under
// several names (a symbolic link and its target, hard links) is read once, and its other rows
// get the same count, also when two workers meet its names at once. A file changed in between
// (another size or time) counts as another file.
class CScannedFiles {
public:
    // Smaller files are read again rather than looked up: reading them costs about as much.
    static constexpr int64_t MIN_SHARED_SIZE = 128 * 1024;

    // The identity of a file and the state it was counted in.
    struct Key {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Key&) const = default;
    };
    // The key of an open file's status.
    static Key KeyOf(const struct stat& st);
    // False when the path names no regular file that can be stat'ed (links followed).
    static bool KeyOf(const std::string& path, Key& key);

    // What a scan of the file is to do: Mine, the caller scans it and then calls Remember, or
    // Release when the scan did not end; Busy, another caller is scanning it; Counted, it was
    // scanned under another name, and `count` is set.
    enum class Claim { Mine, Busy, Counted };
    Claim Take(const Key& key, int64_t& count);
    // After a complete scan of the file taken.
    void Remember(const Key& key, int64_t count);
    // The scan of the file taken did not end: the next Take gets it.
    void Release(const Key& key);

private:
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    // No count while the file is being scanned.
    std::unordered_map<Key, std::optional<int64_t>, KeyHash> m_counts;
};
