#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The per-user INI profile. Section and key names are compared without regard to ASCII case;
// values are text, ints are stored as their decimal text. Every write rewrites the whole file
// through a temporary file and a rename, so a failure leaves the earlier file as it was.
// Lines the store does not understand, comments and sections of others (the recent-file list,
// "Settings") keep their place and contents.
//
// A missing, unreadable or damaged file is never an error: reads give the caller's default
// and writes answer false. The parsed file is cached and read again only when the file's
// identity, size or modification time changed, so reads at every paint cost one stat.
//
// Several instances of the program may run at once and each writes the same profile. A
// write therefore changes only the keys this store wrote, on the file as it is at that
// moment: under an exclusive lock on a file beside it ("<profile>.lock") it reads the file
// again where it changed, puts its own keys in and replaces the file. A write that cannot get
// the lock fails rather than risk another's keys. Writes between BeginBatch and EndBatch hold
// the lock throughout and reach the file together, in one rewrite, at EndBatch. A write that
// would make the file larger than a profile can be fails, so the file always stays readable.
class CProfileStore {
public:
    CProfileStore() = default;
    explicit CProfileStore(std::string path) : m_path(std::move(path)) {}
    ~CProfileStore();
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    // An empty path means there is no profile: reads give defaults, writes fail.
    void SetPath(std::string path);
    [[nodiscard]] const std::string& Path() const { return m_path; }

    // The value as the platform reads it: an optional sign and the leading decimal digits,
    // wrapped to 32 bits; a value that does not start with a number reads 0, a missing or
    // empty one reads `nDefault`.
    [[nodiscard]] int GetInt(const std::string& section, const std::string& key, int nDefault);
    bool WriteInt(const std::string& section, const std::string& key, int value);
    [[nodiscard]] std::string GetString(const std::string& section, const std::string& key,
                                        const std::string& strDefault);
    // Names with a line break, a section name with "]", a key with "=" or an empty key cannot
    // be stored in the file's line format and are refused, as are values with a line break.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    // Batches nest; only the outermost EndBatch writes. Inside a batch a write answers whether
    // it was taken, EndBatch whether the file was written.
    void BeginBatch();
    bool EndBatch();

private:
    struct Line {
        std::string text; // the line as it stands in the file, without its line break
        std::string key;  // trimmed; empty for lines that are not "key=value"
        std::string value;
    };
    struct Section {
        std::string name;   // trimmed; the lines before the first header have no section
        std::string header; // the header line as it stands in the file
        bool bHeader = false;
        std::vector<Line> lines;
    };
    struct Stamp {
        bool bExists = false;
        int error = 0; // why stat failed
        uint64_t dev = 0;
        uint64_t ino = 0;
        int64_t size = 0;
        int64_t mtimeSec = 0;
        int64_t mtimeNsec = 0;
        // Any change of contents or rights changes it, also where the times are set back.
        int64_t ctimeSec = 0;
        int64_t ctimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };

    struct Pending {
        std::string section;
        std::string key;
        std::string value; // as it goes into the file
    };

    // Reads the file again where its stamp changed or it could not be read, and applies the
    // pending keys.
    void Refresh();
    // Reads the file whose stamp was just taken.
    void Load(const Stamp& stamp, bool bRegular);
    // Puts one written key into the parsed file; answers whether that changed it.
    bool Apply(const Pending& pending);
    // Reads the file again where it changed, applies the pending keys and writes the file if
    // it differs; the caller holds the lock.
    bool Flush();
    // Writes the pending keys when the lock is held, then lets go of both.
    bool Finish(bool bLocked);
    // Answers whether the lock is held.
    bool Lock();
    void Unlock();
    void Parse(const std::string& content);
    [[nodiscard]] std::string Serialize() const;
    [[nodiscard]] const Line* Find(const std::string& section, const std::string& key) const;
    static bool TakeStamp(const std::string& path, Stamp& stamp, bool& bRegular);

    std::string m_path;
    bool m_bLoaded = false;
    // The file exists but could not be read: it is not replaced by what little we know.
    bool m_bUnreadable = false;
    bool m_bBom = false;
    Stamp m_stamp;
    std::vector<Section> m_sections;
    // Keys written by this store and not yet in the file, and whether the parsed file differs
    // from the file on disk because of them.
    std::vector<Pending> m_pending;
    bool m_bDirty = false;
    int m_nBatch = 0;
    int m_lockFd = -1;
};
