/*
 * Keeps the recent files in memory and merges them with the profile when saving. ReadList records
 * the list as read. Add and Remove change only the list in memory, and Add also notes the path as
 * added. WriteList reads the profile again, so that entries another instance wrote since ReadList
 * survive. It then rewrites every slot, and the merged list becomes the new read state.
 */
#include "app/CRecentFileList.h"

#include "platform/CProfileStore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

const char* const SECTION_RECENT = "Recent File List";

std::string EntryKey(size_t index) {
    return "File" + std::to_string(index + 1);
}

// Characters, not bytes: continuation bytes of UTF-8 sequences are not counted.
size_t CharCount(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx; "ä" is C3 A4, and only C3 is counted,
        // so its count is 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

void CRecentFileList::ReadList(CProfileStore& profile) {
    m_arNames = ReadNames(profile);
    m_arRead = m_arNames;
    m_arAdded.clear();
}

std::vector<std::string> CRecentFileList::ReadNames(CProfileStore& profile) const {
    std::vector<std::string> names;
    for (size_t i = 0; i < m_nSize; ++i) {
        std::string name = profile.GetString(SECTION_RECENT, EntryKey(i), {});
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

void CRecentFileList::WriteList(CProfileStore& profile) {
    const auto contains = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // With size 4: read [A,B,C], then Add(D) gives names [D,A,B,C] and added [D]. If another
    // instance has since written [E,A,B,C], the three passes take D, then E, then A and B until
    // four are taken: [D,E,A,B].
    std::vector<std::string> merged;
    const auto take = [&](const std::string& name) {
        if (merged.size() < m_nSize && !contains(merged, name))
            merged.push_back(name);
    };
    for (const std::string& name : m_arNames) {
        if (contains(m_arAdded, name))
            take(name);
    }
    // Only names missing from the list as read count as another instance's additions, so one
    // removed here but still in the profile stays out.
    for (const std::string& name : ReadNames(profile)) {
        if (!contains(m_arRead, name))
            take(name);
    }
    for (const std::string& name : m_arNames)
        take(name);

    for (size_t i = 0; i < m_nSize; ++i)
        profile.WriteString(SECTION_RECENT, EntryKey(i),
                            i < merged.size() ? merged[i] : std::string());
    m_arNames = merged;
    // The written list becomes both the current and the read list, so a second WriteList without
    // Add sees no additions.
    m_arRead = std::move(merged);
    m_arAdded.clear();
}

void CRecentFileList::Add(const std::string& path) {
    std::erase(m_arNames, path);
    m_arNames.insert(m_arNames.begin(), path);
    if (m_arNames.size() > m_nSize)
        m_arNames.resize(m_nSize);
    std::erase(m_arAdded, path);
    m_arAdded.push_back(path);
}

void CRecentFileList::Remove(size_t index) {
    if (index < m_arNames.size())
        m_arNames.erase(m_arNames.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string CRecentFileList::GetDisplayName(size_t index, const std::string& curDir,
                                            size_t nMaxLength) const {
    std::string name = m_arNames.at(index);
    std::string dir = curDir;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    const size_t slash = name.rfind('/');
    // Only a file directly in curDir loses its directory: with curDir "/tmp", "/tmp/a.bin" shows
    // "a.bin" but "/tmp/x/a.bin" stays whole.
    if (!dir.empty() && slash != std::string::npos && name.compare(0, slash + 1, dir) == 0)
        name.erase(0, slash + 1);
    return AbbreviateName(name, nMaxLength);
}

std::string CRecentFileList::AbbreviateName(const std::string& path, size_t nMax) {
    if (CharCount(path) <= nMax)
        return path;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    const std::string root = path.front() == '/' ? "/" : "";
    // Try the longest tail first: from just after the root's first directory to the name
    // alone.
    std::vector<size_t> starts; // where each trailing part starts, longest first
    // "/usr/share/doc/file.bin" with nMax 20 gives starts 5, 11 and 15. "/.../share/doc/file.bin"
    // has 23 characters and "/.../doc/file.bin" has 17, so the latter is returned.
    for (size_t i = root.size(); i < slash; ++i)
        if (path[i] == '/')
            starts.push_back(i + 1);
    starts.push_back(slash + 1);
    for (size_t start : starts) {
        std::string candidate = root + ".../" + path.substr(start);
        if (CharCount(candidate) <= nMax)
            return candidate;
    }
    // When even "/.../name" is too long, the file name is returned alone, whatever its length.
    return path.substr(slash + 1);
}

std::string CRecentFileList::FullPath(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    return absolute.lexically_normal().string();
}
