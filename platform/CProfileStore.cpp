#include "platform/CProfileStore.h"

#include "platform/CAtomicFile.h"
#include "platform/CFileError.h"
#include "text/AsciiCase.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// A profile is a few hundred bytes; anything this large is not one and is left alone.
constexpr int64_t MAX_PROFILE_BYTES = 16 << 20;
constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";
constexpr size_t UTF8_BOM_LENGTH = 3;
// Another instance holds the lock only while it rewrites the file. Should one hang with it,
// the write fails after this long: written without the lock, it could drop that instance's
// keys or lose its own to it.
constexpr int LOCK_ATTEMPTS = 300;
constexpr long LOCK_RETRY_NS = 10'000'000;
constexpr char LOCK_SUFFIX[] = ".lock";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trim(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Quotes around a whole value are not part of it.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Values are trimmed and unquoted on reading; a value that would lose something that way is
// written in double quotes so that it reads back as it was written.
std::string Quote(const std::string& value) {
    const bool needs =
        !value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) ||
         (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    return needs ? "\"" + value + "\"" : value;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// The platform's reading of an int: leading blanks, an optional sign, decimal digits up to
// the first other character, taken modulo 2^32.
int ParseInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10U + static_cast<uint32_t>(text[i] - '0');
    if (negative)
        value = 0U - value;
    return static_cast<int>(value);
}

} // namespace

CProfileStore::~CProfileStore() {
    Unlock();
}

void CProfileStore::SetPath(std::string path) {
    m_path = std::move(path);
    m_bLoaded = false;
    m_pending.clear();
}

bool CProfileStore::TakeStamp(const std::string& path, Stamp& stamp, bool& bRegular) {
    stamp = Stamp{};
    bRegular = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        stamp.error = errno;
        return false;
    }
    stamp.bExists = true;
    stamp.dev = static_cast<uint64_t>(st.st_dev);
    stamp.ino = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtimeSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.mtimeNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    stamp.ctimeSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    stamp.ctimeNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
    bRegular = S_ISREG(st.st_mode);
    return true;
}

void CProfileStore::Refresh() {
    if (m_path.empty()) {
        m_sections.clear();
        m_bUnreadable = true;
        m_bLoaded = true;
        return;
    }
    Stamp now;
    bool bRegular = false;
    TakeStamp(m_path, now, bRegular);
    // A file that could not be read is tried again: the cause may be gone without a trace in
    // its stamp.
    if (!m_bLoaded || m_bUnreadable || !(now == m_stamp))
        Load(now, bRegular);
    // Outside a batch only the key being written; keys already in the parsed file leave it as
    // it is.
    for (const Pending& pending : m_pending)
        Apply(pending);
}

void CProfileStore::Load(const Stamp& stamp, bool bRegular) {
    m_sections.clear();
    m_bDirty = false;
    m_bBom = false;
    m_bUnreadable = false;
    m_bLoaded = true;
    m_stamp = stamp;
    if (!m_stamp.bExists) {
        // No file yet is the normal first run; anything else keeps us from replacing it.
        m_bUnreadable = m_stamp.error != ENOENT;
        return;
    }
    if (!bRegular || m_stamp.size > MAX_PROFILE_BYTES) {
        m_bUnreadable = true;
        return;
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_bUnreadable = true;
        return;
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || static_cast<int64_t>(content.size()) + got > MAX_PROFILE_BYTES) {
            ::close(fd);
            m_bUnreadable = true;
            return;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    Parse(content);
}

void CProfileStore::Parse(const std::string& content) {
    size_t pos = 0;
    if (content.compare(0, UTF8_BOM_LENGTH, UTF8_BOM) == 0) {
        m_bBom = true;
        pos = UTF8_BOM_LENGTH;
    }
    m_sections.push_back(Section{});
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        std::string text = content.substr(pos, end - pos);
        pos = end + 1;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();

        const std::string trimmed = Trim(text);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const auto close = trimmed.find(']');
            if (close != std::string::npos) {
                Section section;
                section.name = Trim(trimmed.substr(1, close - 1));
                section.header = text;
                section.bHeader = true;
                m_sections.push_back(std::move(section));
                continue;
            }
        }
        Line line;
        line.text = text;
        const auto equals = text.find('=');
        if (!trimmed.empty() && trimmed.front() != ';' && equals != std::string::npos) {
            line.key = Trim(text.substr(0, equals));
            line.value = Trim(text.substr(equals + 1));
        }
        m_sections.back().lines.push_back(std::move(line));
    }
}

std::string CProfileStore::Serialize() const {
    std::string out;
    if (m_bBom)
        out += UTF8_BOM;
    for (const Section& section : m_sections) {
        if (section.bHeader)
            out += section.header + "\n";
        for (const Line& line : section.lines)
            out += line.text + "\n";
    }
    return out;
}

const CProfileStore::Line* CProfileStore::Find(const std::string& section,
                                               const std::string& key) const {
    for (const Section& s : m_sections) {
        if (!s.bHeader || !EqualNoCase(s.name, section))
            continue;
        for (const Line& line : s.lines) {
            if (!line.key.empty() && EqualNoCase(line.key, key))
                return &line;
        }
        // Only the first section of a name counts, as for the platform.
        return nullptr;
    }
    return nullptr;
}

std::string CProfileStore::GetString(const std::string& section, const std::string& key,
                                     const std::string& strDefault) {
    Refresh();
    const Line* line = Find(section, key);
    return line != nullptr ? Unquote(line->value) : strDefault;
}

int CProfileStore::GetInt(const std::string& section, const std::string& key, int nDefault) {
    Refresh();
    const Line* line = Find(section, key);
    if (line == nullptr)
        return nDefault;
    const std::string value = Unquote(line->value);
    return value.empty() ? nDefault : ParseInt(value);
}

bool CProfileStore::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool CProfileStore::WriteString(const std::string& section, const std::string& key,
                                const std::string& value) {
    const std::string name = Trim(section);
    const std::string entry = Trim(key);
    if (name.empty() || entry.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || name.find(']') != std::string::npos ||
        entry.find('=') != std::string::npos || entry.front() == '[' || entry.front() == ';')
        return false;

    Pending pending{name, entry, Quote(value)};
    std::erase_if(m_pending, [&](const Pending& p) {
        return EqualNoCase(p.section, name) && EqualNoCase(p.key, entry);
    });
    m_pending.push_back(std::move(pending));
    if (m_nBatch > 0) {
        Refresh();
        if (m_bUnreadable) {
            m_pending.pop_back();
            return false;
        }
        return true;
    }
    return Finish(Lock());
}

void CProfileStore::BeginBatch() {
    if (m_nBatch++ == 0)
        Lock();
}

bool CProfileStore::EndBatch() {
    if (m_nBatch == 0 || --m_nBatch > 0)
        return true;
    return Finish(m_lockFd >= 0);
}

bool CProfileStore::Finish(bool bLocked) {
    const bool ok = bLocked && Flush();
    m_pending.clear();
    Unlock();
    // Read the file again next time: what it holds counts, not what we meant to write.
    if (!ok)
        m_bLoaded = false;
    return ok;
}

bool CProfileStore::Apply(const Pending& pending) {
    Line line;
    line.key = pending.key;
    line.value = pending.value;
    line.text = pending.key + "=" + pending.value;

    Section* target = nullptr;
    for (Section& s : m_sections) {
        if (s.bHeader && EqualNoCase(s.name, pending.section)) {
            target = &s;
            break;
        }
    }
    if (target == nullptr) {
        Section added;
        added.name = pending.section;
        added.header = "[" + pending.section + "]";
        added.bHeader = true;
        added.lines.push_back(std::move(line));
        m_sections.push_back(std::move(added));
        m_bDirty = true;
        return true;
    }
    auto found = target->lines.end();
    for (auto it = target->lines.begin(); it != target->lines.end(); ++it) {
        if (!it->key.empty() && EqualNoCase(it->key, pending.key)) {
            found = it;
            break;
        }
    }
    if (found != target->lines.end()) {
        if (found->value == pending.value)
            return false;
        // The key keeps the spelling it has in the file.
        line.key = found->key;
        line.text = found->key + "=" + line.value;
        *found = std::move(line);
    } else {
        // After the section's last line that is not blank, so that blank lines that
        // separate it from the next section stay where they are.
        auto at = target->lines.end();
        while (at != target->lines.begin() && Trim((at - 1)->text).empty())
            --at;
        target->lines.insert(at, std::move(line));
    }
    m_bDirty = true;
    return true;
}

bool CProfileStore::Flush() {
    // Under the lock nobody else writes: what the file holds now is what the keys go into.
    Refresh();
    if (m_bUnreadable)
        return false;
    if (!m_bDirty)
        return true;
    const std::string content = Serialize();
    // A file that the reader leaves alone would take every key with it.
    if (static_cast<int64_t>(content.size()) > MAX_PROFILE_BYTES)
        return false;
    try {
        CAtomicFile out(m_path);
        out.Write(content.data(), content.size());
        out.Commit();
    } catch (const CFileError&) {
        return false;
    }
    m_bDirty = false;
    bool bRegular = false;
    TakeStamp(m_path, m_stamp, bRegular);
    return true;
}

bool CProfileStore::Lock() {
    if (m_lockFd >= 0)
        return true;
    if (m_path.empty())
        return false;
    // A file of its own beside the profile is locked, not the profile: that is replaced by
    // every write, and a locked file is one that a write refuses to replace. The folder would
    // not do either: a folder that may be written but not listed cannot be opened. Opened for
    // writing, as locks on network file systems want.
    const std::string lockPath = m_path + LOCK_SUFFIX;
    int fd;
    do {
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_lockFd = fd;
            return true;
        }
        // Only another holder is worth waiting for. Where the file cannot be locked at all
        // (some network file systems), waiting would only delay the failure.
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        const timespec pause{0, LOCK_RETRY_NS};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd);
    return false;
}

void CProfileStore::Unlock() {
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}
