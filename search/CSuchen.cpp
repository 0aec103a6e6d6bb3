#include "search/CSuchen.h"

#include "platform/COwnedFd.h"
#include "search/CContentScanner.h"
#include "search/CSplitScan.h"
#include "text/AsciiCase.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

// Magic numbers (statfs f_type) of the kernel's pseudo file systems: they hold no user files,
// and reading them can block, fail or never end.
constexpr unsigned long PSEUDO_FS_MAGIC[] = {
    0x9fa0,     // proc
    0x62656572, // sysfs
    0x1cd1,     // devpts
    0x27e0eb,   // cgroup
    0x63677270, // cgroup2
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x62656570, // configfs
    0x65735543, // fusectl
    0x6165676c, // pstore
    0xcafe4a11, // bpf
    0x19800202, // mqueue
    0x958458f6, // hugetlbfs
    0x42494e4d, // binfmt_misc
    0xf97cff8c, // selinuxfs
    0x43415d53, // smackfs
    0xde5e81e4, // efivarfs
    0x6e736673, // nsfs
    0x07655821, // resctrl
};
// devtmpfs reports the magic of tmpfs; only the mount table tells the two apart.
constexpr unsigned long TMPFS_MAGIC = 0x01021994;

// The devices of the devtmpfs mounts, read from the mount table when a tmpfs is first met.
class DevTmpfsDevices {
public:
    bool Contains(dev_t dev) {
        if (!m_bLoaded)
            Load();
        for (const dev_t d : m_devices)
            if (d == dev)
                return true;
        return false;
    }

private:
    void Load() {
        m_bLoaded = true;
        std::unique_ptr<FILE, int (*)(FILE*)> table(std::fopen("/proc/self/mountinfo", "re"),
                                                    &std::fclose);
        if (!table)
            return;
        char* line = nullptr;
        size_t size = 0;
        while (::getline(&line, &size, table.get()) > 0) {
            unsigned major = 0;
            unsigned minor = 0;
            const char* type = std::strstr(line, " - ");
            if (type != nullptr && std::sscanf(line, "%*u %*u %u:%u", &major, &minor) == 2 &&
                std::strncmp(type + 3, "devtmpfs ", 9) == 0)
                m_devices.push_back(makedev(major, minor));
        }
        std::free(line);
    }

    bool m_bLoaded = false;
    std::vector<dev_t> m_devices;
};

bool IsPseudoFileSystem(int fd, DevTmpfsDevices& devtmpfs) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    const auto magic = static_cast<unsigned long>(fs.f_type);
    for (const unsigned long m : PSEUDO_FS_MAGIC)
        if (magic == m)
            return true;
    if (magic == TMPFS_MAGIC) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && devtmpfs.Contains(st.st_dev);
    }
    return false;
}

bool IsDots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A listing keeps its directory open while the walk is inside it, so that its subdirectories
// open relative to it (the kernel looks up one name instead of the whole path), down to this
// depth; deeper ones are closed once read, so that a deep tree costs memory rather than
// descriptors, and their subdirectories open by their whole path.
constexpr size_t KEPT_OPEN_DEPTH = 32;
// Room for the entries that one call of getdents64 returns.
constexpr size_t LISTING_BUFFER = 64 * 1024;

// One directory's entries, read whole at once. Names are kept only of what the walk goes on
// with: subdirectories, and the regular files that match a pattern, with the size and time
// they were found with (taken relative to the open directory, which spares the kernel the
// lookup of the whole path). Every other entry stays as a place, since the owner is asked
// before each.
struct Listing {
    enum Kind : uint8_t { Skipped, Directory, File };
    struct Entry {
        uint32_t name = 0; // offset in names
        Kind kind = Skipped;
        uint32_t reports = 0; // of a file
        int64_t size = 0;
        time_t modified = 0;
    };
    std::string dir;   // absolute, ending in "/"
    COwnedFd fd;       // open while the walk is inside, if less than KEPT_OPEN_DEPTH deep
    std::string names; // the entries' names, each ended by a NUL
    std::vector<Entry> entries;
    size_t next = 0;
};

// How often a file name is reported: once per matching pattern, once when there are none.
uint32_t Reports(const char* name, const std::vector<std::string>& patterns) {
    if (patterns.empty())
        return 1;
    uint32_t n = 0;
    for (const std::string& pattern : patterns)
        if (CSuchen::MatchName(name, pattern))
            ++n;
    return n;
}

// Keeps the entry as the listing's next one, or as a place when the walk does not go on with
// it.
void KeepEntry(Listing& listing, int fd, const char* name, unsigned char type, bool bSubdirs,
               const std::vector<std::string>& patterns, bool bStamps) {
    Listing::Entry& kept = listing.entries.emplace_back();
    if (IsDots(name))
        return;
    struct stat st {};
    // A regular file's own status is all the walk needs of it.
    bool bRegularStatus = false;
    if (type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        bRegularStatus = S_ISREG(st.st_mode);
        type = S_ISDIR(st.st_mode)   ? DT_DIR
               : S_ISREG(st.st_mode) ? DT_REG
               : S_ISLNK(st.st_mode) ? DT_LNK
                                     : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
        if (!bSubdirs)
            return;
        kept.kind = Listing::Directory;
    } else if (type == DT_REG || type == DT_LNK) {
        kept.reports = Reports(name, patterns);
        if (kept.reports == 0)
            return;
        kept.kind = Listing::File;
        if (type == DT_REG && !bStamps && !bRegularStatus) {
            kept.size = -1;
            kept.modified = 0;
        } else {
            // A link counts as what it points to: reported as a regular file, never
            // followed as a directory.
            if (!bRegularStatus && (::fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))) {
                kept.kind = Listing::Skipped;
                return;
            }
            kept.size = st.st_size;
            kept.modified = st.st_mtim.tv_sec;
        }
    } else {
        return;
    }
    kept.name = static_cast<uint32_t>(listing.names.size());
    listing.names.append(name);
    listing.names.push_back('\0');
}

// Opens the listing's directory, relative to its parent's descriptor when that is open, and
// reads its entries with `buffer` (LISTING_BUFFER bytes). The directory stays open when
// `bKeepOpen`. False when it cannot be read or lies on a pseudo file system.
bool ReadListing(Listing& listing, const Listing* parent, const char* name, bool bKeepOpen,
                 bool bSubdirs, const std::vector<std::string>& patterns, bool bStamps,
                 DevTmpfsDevices& devtmpfs, char* buffer) {
    // Only the directory the user named may be reached through a link.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parent != nullptr ? O_NOFOLLOW : 0);
    COwnedFd fd(parent != nullptr && parent->fd.Get() >= 0 ? ::openat(parent->fd.Get(), name, flags)
                                                           : ::open(listing.dir.c_str(), flags));
    if (fd.Get() < 0 || IsPseudoFileSystem(fd.Get(), devtmpfs))
        return false;
    for (;;) {
        const ssize_t got = ::getdents64(fd.Get(), buffer, LISTING_BUFFER);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            KeepEntry(listing, fd.Get(), entry->d_name, entry->d_type, bSubdirs, patterns, bStamps);
            at += entry->d_reclen;
        }
    }
    if (bKeepOpen)
        listing.fd = std::move(fd);
    return true;
}

// The directory text as an absolute directory ending in "/": relative to the current
// directory, "/" when empty; empty and "." components are dropped, the rest kept as typed.
std::string AbsoluteDirectory(const std::string& strDir) {
    if (strDir.empty())
        return "/";
    std::string full;
    if (strDir.front() != '/') {
        std::vector<char> cwd(4096);
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE)
                return {};
            cwd.resize(cwd.size() * 2);
        }
        full = cwd.data();
        full += '/';
    }
    full += strDir;
    std::string clean = "/";
    size_t at = 0;
    while (at < full.size()) {
        size_t end = full.find('/', at);
        if (end == std::string::npos)
            end = full.size();
        const std::string_view part(full.data() + at, end - at);
        if (!part.empty() && part != ".") {
            clean.append(part);
            clean += '/';
        }
        at = end + 1;
    }
    return clean;
}

// Splits at the last ".": the base, and the extension (absent without a ".").
std::pair<std::string_view, std::optional<std::string_view>> SplitAtLastDot(std::string_view s) {
    const size_t dot = s.rfind('.');
    if (dot == std::string_view::npos)
        return {s, std::nullopt};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

} // namespace

bool CSuchen::IsCancelled(void*) {
    return false;
}

void CSuchen::OnFileFound(const FoundFile&, void*) {}

bool CSuchen::MatchPart(std::optional<std::string_view> name,
                        std::optional<std::string_view> pattern) {
    if (!pattern)
        return !name;
    std::string_view part = *pattern;
    if (const size_t star = part.find('*'); star != std::string_view::npos)
        part = part.substr(0, star);
    if (part.empty())
        return true;
    if (!name || name->size() < part.size())
        return false;
    return EqualNoCase(name->substr(0, part.size()), part);
}

bool CSuchen::MatchName(std::string_view name, std::string_view pattern) {
    if (pattern.empty())
        return true;
    const auto [patternBase, patternExt] = SplitAtLastDot(pattern);
    const auto [nameBase, nameExt] = SplitAtLastDot(name);
    return MatchPart(nameBase, patternBase) && MatchPart(nameExt, patternExt);
}

bool CSuchen::ScanContent(const std::string& path, const ContentPattern& pattern,
                          const std::atomic<int>& state, IPositionSink& sink,
                          std::optional<CFileError>& error) {
    return CSplitScan::Scan(CContentScanner(pattern), AT_FDCWD, {}, path.c_str(), state, sink,
                            error);
}

void CSuchen::SearchDirectory(const std::string& strDir, bool bSubdirs, void* pOwner) {
    DevTmpfsDevices devtmpfs;
    const auto buffer = std::make_unique_for_overwrite<char[]>(LISTING_BUFFER);
    // An explicit stack instead of recursion: a deep tree must not exhaust the call stack.
    std::vector<Listing> stack(1);
    stack.back().dir = AbsoluteDirectory(strDir);
    if (stack.back().dir.empty() || !ReadListing(stack.back(), nullptr, nullptr, bSubdirs, bSubdirs,
                                                 m_patterns, m_bFileStamps, devtmpfs, buffer.get()))
        return;
    // One report object for the whole walk: its texts keep their room from file to file.
    FoundFile found;
    while (!stack.empty()) {
        Listing& listing = stack.back();
        if (listing.next == listing.entries.size() || IsCancelled(pOwner)) {
            stack.pop_back();
            continue;
        }
        const Listing::Entry entry = listing.entries[listing.next++];
        if (entry.kind == Listing::Skipped)
            continue;
        const char* name = listing.names.c_str() + entry.name;
        if (entry.kind == Listing::Directory) {
            Listing sub;
            sub.dir.reserve(listing.dir.size() + std::strlen(name) + 1);
            sub.dir.append(listing.dir).append(name).push_back('/');
            if (ReadListing(sub, &listing, name, stack.size() < KEPT_OPEN_DEPTH, bSubdirs,
                            m_patterns, m_bFileStamps, devtmpfs, buffer.get()))
                stack.push_back(std::move(sub));
            continue;
        }
        found.name.assign(name);
        found.directory.assign(listing.dir);
        found.path.assign(listing.dir).append(name);
        found.size = entry.size;
        found.modified = entry.modified;
        for (uint32_t i = 0; i < entry.reports; ++i)
            OnFileFound(found, pOwner);
    }
}
