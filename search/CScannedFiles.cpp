#include "search/CScannedFiles.h"

#include "search/SearchHit.h"

#include <climits>
#include <sys/stat.h>

namespace {

constexpr uint64_t HASH_MULTIPLIER = 0x9E3779B97F4A7C15ULL;

std::string PathOf(const SearchHit& hit) {
    return hit.directory + hit.name;
}

} // namespace

bool CScannedFiles::KeyOf(const std::string& path, Key& key) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    key.device = static_cast<uint64_t>(st.st_dev);
    key.inode = static_cast<uint64_t>(st.st_ino);
    key.size = static_cast<int64_t>(st.st_size);
    key.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

CScannedFiles::Stamp CScannedFiles::StampOf(const SearchHit& hit) {
    return {hit.size, hit.modifiedValid ? hit.modified : INT64_MIN};
}

bool CScannedFiles::Find(const SearchHit& hit, int64_t& count) {
    if (hit.size < MIN_SHARED_SIZE)
        return false;
    const std::string path = PathOf(hit);
    const auto [at, inserted] = m_groups.try_emplace(StampOf(hit), Group{path});
    if (inserted)
        return false;
    Group& group = at->second;
    if (!group.identified) {
        group.identified = true;
        Key first;
        if (KeyOf(group.first, first)) {
            m_keys[group.first] = first;
            if (group.firstCounted)
                m_counts[first] = group.firstCount;
        }
    }
    const auto mine = m_keys.find(path);
    Key key;
    if (mine != m_keys.end()) {
        key = mine->second;
    } else {
        if (group.first == path || !KeyOf(path, key))
            return false;
        m_keys[path] = key;
    }
    const auto known = m_counts.find(key);
    if (known == m_counts.end())
        return false;
    count = known->second;
    return true;
}

void CScannedFiles::Remember(const SearchHit& hit, int64_t count) {
    if (hit.size < MIN_SHARED_SIZE)
        return;
    const std::string path = PathOf(hit);
    const auto group = m_groups.find(StampOf(hit));
    if (group != m_groups.end() && group->second.first == path) {
        group->second.firstCounted = true;
        group->second.firstCount = count;
    }
    const auto key = m_keys.find(path);
    if (key != m_keys.end())
        m_counts[key->second] = count;
}

size_t CScannedFiles::StampHash::operator()(const Stamp& stamp) const {
    return static_cast<size_t>(static_cast<uint64_t>(stamp.size) * HASH_MULTIPLIER ^
                               static_cast<uint64_t>(stamp.modified));
}

size_t CScannedFiles::KeyHash::operator()(const Key& key) const {
    return static_cast<size_t>(key.inode * HASH_MULTIPLIER ^ key.device ^
                               static_cast<uint64_t>(key.modifiedNs));
}
