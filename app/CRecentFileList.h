#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CProfileStore;

// The recent-file list of the "Datei" menu: full paths, the most recent first, kept in the
// profile's section "Recent File List" under "File1", "File2", ...
class CRecentFileList {
public:
    explicit CRecentFileList(size_t nSize) : m_nSize(nSize) {}

    // Reads the entries from the profile; empty and missing keys are skipped.
    void ReadList(CProfileStore& profile);
    // Writes every slot, empty ones as empty values, so entries removed in this run do not
    // come back at the next start. Another instance may have written its list since ours was
    // read: the entries it added since then are kept, after those added in this run. Call it
    // inside a profile batch, so that nobody writes between the reading and the writing.
    void WriteList(CProfileStore& profile);

    // Puts `path` (a full path) in front; an entry for the same path moves there, and the
    // oldest entry drops out when the list is full.
    void Add(const std::string& path);
    void Remove(size_t index);

    [[nodiscard]] size_t GetSize() const { return m_nSize; }
    [[nodiscard]] size_t Count() const { return m_arNames.size(); }
    [[nodiscard]] const std::string& operator[](size_t index) const { return m_arNames[index]; }

    // The name the menu shows: without the directory when the file lies in `curDir`, then
    // shortened to `nMaxLength` characters.
    [[nodiscard]] std::string GetDisplayName(size_t index, const std::string& curDir,
                                             size_t nMaxLength) const;

    // Shortens a path to at most `nMax` characters (UTF-8 characters, not bytes) by putting
    // "..." in place of the directories after the root, keeping as many trailing
    // directories as fit; the file name is always kept whole, alone if nothing else fits.
    [[nodiscard]] static std::string AbbreviateName(const std::string& path, size_t nMax);
    // `path` made absolute against the working directory, with "." and ".." resolved by
    // name (links are not followed).
    [[nodiscard]] static std::string FullPath(const std::string& path);

private:
    [[nodiscard]] std::vector<std::string> ReadNames(CProfileStore& profile) const;

    size_t m_nSize;
    std::vector<std::string> m_arNames;
    // The list as it was read, and the entries added since.
    std::vector<std::string> m_arRead;
    std::vector<std::string> m_arAdded;
};
