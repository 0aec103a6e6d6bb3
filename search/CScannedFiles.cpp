/*
 * Identifies a regular file by device, inode, size and modification time, and keeps one entry per
 * key whose count is empty while a claim is open. Take inserts the empty entry for the first
 * caller, Remember fills it in, and Release erases it so that a later Take claims the file again.
 */
#include "search/CScannedFiles.h"

namespace {

constexpr uint64_t HASH_MULTIPLIER = 0x9E3779B97F4A7C15ULL;

} // namespace

CScannedFiles::Key CScannedFiles::KeyOf(const struct stat& st) {
    Key key;
    key.device = static_cast<uint64_t>(st.st_dev);
    key.inode = static_cast<uint64_t>(st.st_ino);
    key.size = static_cast<int64_t>(st.st_size);
    // For example, 2 seconds and 5 ns give 2000000005.
    key.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return key;
}

bool CScannedFiles::KeyOf(const std::string& path, Key& key) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    key = KeyOf(st);
    return true;
}

CScannedFiles::Claim CScannedFiles::Take(const Key& key, int64_t& count) {
    const auto [at, inserted] = m_counts.try_emplace(key);
    if (inserted)
        return Claim::Mine;
    if (!at->second)
        return Claim::Busy;
    count = *at->second;
    return Claim::Counted;
}

void CScannedFiles::Remember(const Key& key, int64_t count) {
    m_counts[key] = count;
}

void CScannedFiles::Release(const Key& key) {
    m_counts.erase(key);
}

size_t CScannedFiles::KeyHash::operator()(const Key& key) const {
    // Size is left out of the hash. Equality still compares it, so keys that differ only in size
    // share a bucket.
    return static_cast<size_t>(key.inode * HASH_MULTIPLIER ^ key.device ^
                               static_cast<uint64_t>(key.modifiedNs));
}
