/*
 * Embeds this program's version record as an ELF note and reads such notes back from program
 * files. CVersionInfo::Read opens the file, and CElfReader checks the ELF header and finds the
 * section header table and the section name table. It then looks for sections named
 * VERSION_NOTE_SECTION and walks their notes until one has the right owner and type, which Decode
 * turns into the record. Every read goes through ReadAt, bounded by the file size, so a damaged
 * header gives no result.
 */
#include "app/CVersionInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t FILE_VERSION_MAJOR = 2;
constexpr uint16_t FILE_VERSION_MINOR = 0;
constexpr uint16_t FILE_VERSION_BUILD = 1;
constexpr uint16_t FILE_VERSION_REVISION = 1;

// The note as it lies in the program file: the standard ELF note header, the owner name padded
// to four bytes, then the descriptor.
struct alignas(4) SVersionNote {
    uint32_t namesz;
    uint32_t descsz;
    uint32_t type;
    char name[8];
    uint16_t fileVersion[4];
    uint16_t productVersion[4];
    char description[36];
};
// 12 header bytes, 8 name bytes, 16 version bytes and 36 description bytes; the assert makes sure
// no padding shifts the fields the reader expects at fixed offsets.
static_assert(sizeof(SVersionNote) == 12 + 8 + 16 + 36);

// `used` keeps the record although nothing in the program reads it in memory; being in the
// same object as GetFileVersionText, it is linked into every program that can ask for its own
// version.
[[gnu::section(".note.pyxwell.version"), gnu::used]] alignas(4) const SVersionNote g_versionNote = {
    8,
    sizeof(SVersionNote) - 20,
    VERSION_NOTE_TYPE,
    "Pyxwell",
    {FILE_VERSION_MAJOR, FILE_VERSION_MINOR, FILE_VERSION_BUILD, FILE_VERSION_REVISION},
    {1, 0, 0, 1},
    "Dateiinhalt hexadezimal darstellen",
};

constexpr unsigned char ELF_CLASS_32 = 1;
constexpr unsigned char ELF_CLASS_64 = 2;
constexpr unsigned char ELF_DATA_LSB = 1;
constexpr unsigned char ELF_DATA_MSB = 2;
constexpr uint32_t SHT_NOBITS_TYPE = 8;
constexpr uint16_t SHN_XINDEX_VALUE = 0xFFFF;
// Garbage headers must not make us read or allocate without bound: the version note and the
// section name table of any real program are far below these.
constexpr uint64_t MAX_NOTE_SECTION = 64 * 1024;
constexpr uint64_t MAX_NAME_TABLE = 16 * 1024 * 1024;
constexpr uint64_t MAX_SECTIONS = 1 << 20;

// One section header, widened to 64 bits.
struct SSection {
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
};

class CElfReader {
public:
    explicit CElfReader(int fd, uint64_t fileSize) : m_fd(fd), m_fileSize(fileSize) {}

    std::optional<CVersionInfo> FindVersion() {
        // Sized for the larger, 64-bit header; first only the 16 identification bytes are read,
        // because the class byte decides how many follow.
        unsigned char ident[64] = {};
        if (!ReadAt(0, ident, 16) || std::memcmp(ident,
                                                 "\x7F"
                                                 "ELF",
                                                 4) != 0)
            return std::nullopt;
        // Byte 4 is the class (32 or 64 bit), byte 5 the byte order; any other value ends the
        // search.
        m_b64 = ident[4] == ELF_CLASS_64;
        if ((ident[4] != ELF_CLASS_32 && !m_b64) ||
            (ident[5] != ELF_DATA_LSB && ident[5] != ELF_DATA_MSB))
            return std::nullopt;
        m_bBig = ident[5] == ELF_DATA_MSB;
        const size_t headerSize = m_b64 ? 64 : 52;
        if (!ReadAt(0, ident, headerSize))
            return std::nullopt;
        // e_shoff, e_shentsize, e_shnum and e_shstrndx, at their offsets in the 64- or 32-bit
        // header.
        const uint64_t shoff = m_b64 ? U64(ident + 0x28) : U32(ident + 0x20);
        const uint16_t shentsize = U16(ident + (m_b64 ? 0x3A : 0x2E));
        uint64_t shnum = U16(ident + (m_b64 ? 0x3C : 0x30));
        uint32_t shstrndx = U16(ident + (m_b64 ? 0x3E : 0x32));
        // A smaller entry would make Section read into the next one, and the minimum also keeps
        // the division below from dividing by zero.
        if (shoff == 0 || shentsize < (m_b64 ? 64 : 40))
            return std::nullopt;
        // Section reads these, so they are set before Section(0) below.
        m_shoff = shoff;
        m_shentsize = shentsize;
        // Many sections: the real count and name table index sit in section 0.
        if (shnum == 0 || shstrndx == SHN_XINDEX_VALUE) {
            const auto first = Section(0);
            if (!first)
                return std::nullopt;
            if (shnum == 0)
                shnum = first->size;
            if (shstrndx == SHN_XINDEX_VALUE)
                shstrndx = first->link;
        }
        // shoff is checked first, so fileSize - shoff cannot wrap; the division then requires all
        // shnum entries to fit between shoff and the end of the file.
        if (shnum > MAX_SECTIONS || shoff > m_fileSize ||
            shnum > (m_fileSize - shoff) / shentsize || shstrndx >= shnum)
            return std::nullopt;
        const auto names = Section(shstrndx);
        if (!names || names->type == SHT_NOBITS_TYPE || names->size > MAX_NAME_TABLE ||
            !InFile(*names))
            return std::nullopt;
        std::vector<char> table(static_cast<size_t>(names->size));
        if (!ReadAt(names->offset, table.data(), table.size()))
            return std::nullopt;
        const size_t wantedLength = std::strlen(VERSION_NOTE_SECTION);
        // Section 0 is the null entry, so the search starts at 1.
        for (uint64_t i = 1; i < shnum; ++i) {
            const auto section = Section(i);
            if (!section)
                return std::nullopt;
            // At least wantedLength + 1 bytes must remain so that the compare, which includes the
            // terminating NUL, stays inside the table. With the 21-character name that is 22
            // bytes, and a longer name with the same start does not match.
            if (section->name >= table.size() || table.size() - section->name <= wantedLength ||
                std::memcmp(table.data() + section->name, VERSION_NOTE_SECTION, wantedLength + 1) !=
                    0)
                continue;
            // A section of that name without a matching note does not end the search.
            if (auto info = ParseNotes(*section))
                return info;
        }
        return std::nullopt;
    }

private:
    bool ReadAt(uint64_t offset, void* buffer, size_t length) const {
        // Written as a subtraction so that offset + length cannot overflow.
        if (offset > m_fileSize || length > m_fileSize - offset)
            return false;
        auto* out = static_cast<unsigned char*>(buffer);
        while (length > 0) {
            const ssize_t n = ::pread(m_fd, out, length, static_cast<off_t>(offset));
            // A read interrupted by a signal is repeated; 0 means the file ended before length
            // bytes, which fails.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            out += n;
            offset += static_cast<uint64_t>(n);
            length -= static_cast<size_t>(n);
        }
        return true;
    }

    // Checked before a buffer for the section is made.
    [[nodiscard]] bool InFile(const SSection& section) const {
        return section.offset <= m_fileSize && section.size <= m_fileSize - section.offset;
    }

    [[nodiscard]] uint64_t Value(const unsigned char* p, int bytes) const {
        uint64_t value = 0;
        // Assembles the bytes in the file's order: 01 02 read little-endian is 0x0201, big-endian
        // 0x0102.
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | p[m_bBig ? i : bytes - 1 - i];
        return value;
    }
    [[nodiscard]] uint16_t U16(const unsigned char* p) const {
        return static_cast<uint16_t>(Value(p, 2));
    }
    [[nodiscard]] uint32_t U32(const unsigned char* p) const {
        return static_cast<uint32_t>(Value(p, 4));
    }
    [[nodiscard]] uint64_t U64(const unsigned char* p) const { return Value(p, 8); }

    [[nodiscard]] std::optional<SSection> Section(uint64_t index) const {
        unsigned char raw[64];
        if (index > (UINT64_MAX - m_shoff) / m_shentsize)
            return std::nullopt;
        if (!ReadAt(m_shoff + index * m_shentsize, raw, m_b64 ? 64 : 40))
            return std::nullopt;
        SSection s;
        s.name = U32(raw);
        s.type = U32(raw + 4);
        // sh_name, sh_type, sh_offset, sh_size and sh_link lie at different offsets in the two
        // classes.
        s.offset = m_b64 ? U64(raw + 24) : U32(raw + 16);
        s.size = m_b64 ? U64(raw + 32) : U32(raw + 20);
        s.link = U32(raw + (m_b64 ? 40 : 24));
        return s;
    }

    [[nodiscard]] std::optional<CVersionInfo> ParseNotes(const SSection& section) const {
        if (section.type == SHT_NOBITS_TYPE || section.size > MAX_NOTE_SECTION || !InFile(section))
            return std::nullopt;
        std::vector<unsigned char> data(static_cast<size_t>(section.size));
        if (!ReadAt(section.offset, data.data(), data.size()))
            return std::nullopt;
        const size_t nameLength = std::strlen(VERSION_NOTE_NAME) + 1;
        size_t at = 0;
        while (data.size() - at >= 12) {
            const uint32_t namesz = U32(data.data() + at);
            const uint32_t descsz = U32(data.data() + at + 4);
            const uint32_t type = U32(data.data() + at + 8);
            at += 12;
            // Name and descriptor are each padded to four bytes: namesz 8 ("Pyxwell" plus NUL)
            // spans 8, namesz 5 also spans 8, and descsz 52 spans 52.
            const uint64_t nameSpan = (uint64_t{namesz} + 3) & ~uint64_t{3};
            const uint64_t descSpan = (uint64_t{descsz} + 3) & ~uint64_t{3};
            // Only the unpadded descriptor has to fit before a match, so a last note without
            // trailing padding is still read; the padded span is checked just before skipping on.
            if (nameSpan > data.size() - at || descsz > data.size() - at - nameSpan)
                return std::nullopt;
            const unsigned char* name = data.data() + at;
            const unsigned char* desc = name + nameSpan;
            // At least 16 descriptor bytes are needed for the two sets of four 16-bit version
            // parts.
            if (namesz == nameLength && type == VERSION_NOTE_TYPE && descsz >= 16 &&
                std::memcmp(name, VERSION_NOTE_NAME, nameLength) == 0)
                return Decode(desc, descsz);
            if (descSpan > data.size() - at - nameSpan)
                return std::nullopt;
            at += static_cast<size_t>(nameSpan + descSpan);
        }
        return std::nullopt;
    }

    [[nodiscard]] CVersionInfo Decode(const unsigned char* desc, uint32_t descsz) const {
        CVersionInfo info;
        for (size_t i = 0; i < 4; ++i) {
            info.m_anFileVersion[i] = U16(desc + 2 * i);
            info.m_anProductVersion[i] = U16(desc + 8 + 2 * i);
        }
        const auto* text = reinterpret_cast<const char*>(desc + 16);
        // strnlen stops at descsz - 16, so a description without a NUL ends where the descriptor
        // does; with descsz 52 it takes at most 36 bytes.
        info.m_strDescription.assign(text, ::strnlen(text, descsz - 16));
        return info;
    }

    int m_fd;
    uint64_t m_fileSize;
    bool m_b64 = false;
    bool m_bBig = false;
    uint64_t m_shoff = 0;
    uint64_t m_shentsize = 0;
};

} // namespace

std::optional<CVersionInfo> CVersionInfo::Read(const char* path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; after fstat only a regular
    // file is read.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<CVersionInfo> info;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        info = CElfReader(fd, static_cast<uint64_t>(st.st_size)).FindVersion();
    ::close(fd);
    return info;
}

std::string CVersionInfo::FileVersionText() const {
    // "65535,65535,65535,65535" has 23 characters, so 32 bytes always hold the text; each uint16_t
    // is promoted to int for %d.
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", m_anFileVersion[0], m_anFileVersion[1],
                  m_anFileVersion[2], m_anFileVersion[3]);
    return text;
}

std::string GetFileVersionText(const char* path) {
    // /proc/self/exe opens the running program's own file.
    const auto info = CVersionInfo::Read(path != nullptr ? path : "/proc/self/exe");
    return info ? info->FileVersionText() : std::string();
}
