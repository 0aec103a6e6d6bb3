/*
 * Builds small ELF files byte by byte with CElfWriter, writes them to a temporary directory and
 * reads them back through CVersionInfo::Read and GetFileVersionText. The accepted layouts vary the
 * word size and the byte order, add a foreign note ahead of the version note, or use extended
 * section numbering, and each must give the same version and text. The rejected inputs must all
 * give an empty text: a wrong section, owner, type or descriptor length, files that are not
 * programs or not regular files, every truncation of a good file, and random headers.
 */
#include "app/CVersionInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What goes into a hand-made ELF file with a version note.
struct SElfLayout {
    bool b64 = true;
    bool bBig = false;
    std::string sectionName = VERSION_NOTE_SECTION;
    std::string owner = VERSION_NOTE_NAME;
    uint32_t type = VERSION_NOTE_TYPE;
    std::vector<uint16_t> parts = {10, 2, 300, 4000, 1, 0, 0, 1};
    std::string description = "Beschreibung";
    // Another owner's note before ours in the same section.
    bool bNoteBefore = false;
    // Section count and name table index in section 0, as files with many sections have.
    bool bExtendedNumbering = false;
};

class CElfWriter {
public:
    explicit CElfWriter(const SElfLayout& layout) : m_layout(layout) {}

    std::vector<unsigned char> Build() {
        // The ELF header is 64 bytes in 64-bit files and 52 in 32-bit ones. It starts zeroed, and
        // Put patches in its section table fields at the end.
        const size_t headerSize = m_layout.b64 ? 64 : 52;
        m_out.assign(headerSize, 0);
        std::memcpy(m_out.data(),
                    "\x7F"
                    "ELF",
                    4);
        // Identification bytes: class 2 for 64-bit or 1 for 32-bit, data encoding 2 for big-endian
        // or 1 for little-endian, then version 1.
        m_out[4] = m_layout.b64 ? 2 : 1;
        m_out[5] = m_layout.bBig ? 2 : 1;
        m_out[6] = 1;

        // The note section starts right after the header, so noteSize below also covers the
        // foreign note when one is added.
        const size_t noteOffset = m_out.size();
        if (m_layout.bNoteBefore)
            AppendNote("GNU", 3, std::vector<unsigned char>(20, 0xAB));
        std::vector<unsigned char> desc;
        // The descriptor is every part as a 2-byte integer in the file's byte order, then the
        // description and its NUL. The defaults give 16 + 12 + 1 = 29 bytes, which AppendNote pads
        // to 32.
        for (const uint16_t part : m_layout.parts)
            AppendInt(desc, part, 2);
        desc.insert(desc.end(), m_layout.description.begin(), m_layout.description.end());
        desc.push_back(0);
        AppendNote(m_layout.owner, m_layout.type, desc);
        const size_t noteSize = m_out.size() - noteOffset;

        const size_t namesOffset = m_out.size();
        // Offset 0 holds the empty name and offset 1 holds ".shstrtab", whose NUL sits at offset
        // 10. The version section's name therefore starts at offset 11, which is the name index
        // given to section 2 below.
        const std::string names = std::string("\0.shstrtab\0", 11) + m_layout.sectionName + '\0';
        m_out.insert(m_out.end(), names.begin(), names.end());
        // Pads to 8 so the section header table after it starts on an 8-byte boundary.
        while (m_out.size() % 8 != 0)
            m_out.push_back(0);

        const size_t shoff = m_out.size();
        constexpr uint32_t COUNT = 3;
        // With extended numbering, section 0 carries the real count 3 in its size and the name
        // table index 1 in its link, and the header's own fields get 0 and 0xFFFF instead.
        if (m_layout.bExtendedNumbering)
            AppendSection(0, 0, 0, COUNT, 1);
        else
            AppendSection(0, 0, 0, 0, 0);
        AppendSection(1, 3, namesOffset, names.size(), 0);
        AppendSection(11, 7, noteOffset, noteSize, 0);

        // Patches the header: the section table offset goes at 0x28 or 0x20. At 0x3A or 0x2E comes
        // the entry size, 64 or 40 bytes as AppendSection writes them, followed by the count and
        // the name table index.
        Put(m_layout.b64 ? 0x28 : 0x20, shoff, m_layout.b64 ? 8 : 4);
        const size_t shentsize = m_layout.b64 ? 0x3A : 0x2E;
        Put(shentsize, m_layout.b64 ? 64 : 40, 2);
        Put(shentsize + 2, m_layout.bExtendedNumbering ? 0 : COUNT, 2);
        Put(shentsize + 4, m_layout.bExtendedNumbering ? 0xFFFF : 1, 2);
        return m_out;
    }

private:
    void AppendInt(std::vector<unsigned char>& out, uint64_t value, int bytes) const {
        for (int i = 0; i < bytes; ++i) {
            // Output byte i takes the value's byte i for little-endian or byte bytes-1-i for
            // big-endian, so 0x0102 in 2 bytes gives 02 01 or 01 02.
            const int shift = 8 * (m_layout.bBig ? bytes - 1 - i : i);
            out.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    void Put(size_t at, uint64_t value, int bytes) {
        std::vector<unsigned char> raw;
        AppendInt(raw, value, bytes);
        std::memcpy(m_out.data() + at, raw.data(), raw.size());
    }
    void Pad() {
        while (m_out.size() % 4 != 0)
            m_out.push_back(0);
    }
    void AppendNote(const std::string& owner, uint32_t type,
                    const std::vector<unsigned char>& desc) {
        // Note record: the name size counting the NUL, the descriptor size and the type, then the
        // name and the descriptor, each padded to 4 bytes. "GNU" gives a name size of 4 and no
        // padding.
        AppendInt(m_out, owner.size() + 1, 4);
        AppendInt(m_out, desc.size(), 4);
        AppendInt(m_out, type, 4);
        m_out.insert(m_out.end(), owner.begin(), owner.end());
        m_out.push_back(0);
        Pad();
        m_out.insert(m_out.end(), desc.begin(), desc.end());
        Pad();
    }
    void AppendSection(uint32_t name, uint32_t type, uint64_t offset, uint64_t size,
                       uint32_t link) {
        // Fields come in ELF order. Flags, address, offset, size, alignment and entry size are 8
        // bytes wide in 64-bit files and 4 in 32-bit ones, which gives 64- and 40-byte entries.
        const int word = m_layout.b64 ? 8 : 4;
        AppendInt(m_out, name, 4);
        AppendInt(m_out, type, 4);
        AppendInt(m_out, 0, word); // flags
        AppendInt(m_out, 0, word); // address
        AppendInt(m_out, offset, word);
        AppendInt(m_out, size, word);
        AppendInt(m_out, link, 4);
        AppendInt(m_out, 0, 4);    // info
        AppendInt(m_out, 4, word); // alignment
        AppendInt(m_out, 0, word); // entry size
    }

    SElfLayout m_layout;
    std::vector<unsigned char> m_out;
};

std::vector<unsigned char> Elf(const SElfLayout& layout) {
    return CElfWriter(layout).Build();
}

TEST(VersionInfo, ReadsTheNoteOfEveryLayout) {
    const struct {
        const char* name;
        SElfLayout layout;
    } cases[] = {
        {"64-bit little-endian", {}},
        {"32-bit little-endian", {.b64 = false}},
        {"64-bit big-endian", {.bBig = true}},
        {"32-bit big-endian", {.b64 = false, .bBig = true}},
        {"after another note", {.bNoteBefore = true}},
        {"extended section numbering", {.bExtendedNumbering = true}},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("prog", Elf(c.layout));
        const auto info = CVersionInfo::Read(path.c_str());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->FileVersionText(), "10,2,300,4000");
        EXPECT_EQ(info->m_anProductVersion, (std::array<uint16_t, 4>{1, 0, 0, 1}));
        EXPECT_EQ(info->m_strDescription, "Beschreibung");
        EXPECT_EQ(GetFileVersionText(path.c_str()), "10,2,300,4000");
    }
}

TEST(VersionInfo, TextIsFourDecimalsWithoutBlanksOrLeadingZeros) {
    const struct {
        std::array<uint16_t, 4> parts;
        const char* text;
    } cases[] = {
        {{10, 2, 300, 4000}, "10,2,300,4000"},
        {{0, 0, 0, 0}, "0,0,0,0"},
        {{65535, 65535, 65535, 65535}, "65535,65535,65535,65535"},
    };
    for (const auto& c : cases) {
        CVersionInfo info;
        info.m_anFileVersion = c.parts;
        EXPECT_EQ(info.FileVersionText(), c.text);
    }
}

TEST(VersionInfo, TheRunningProgramCarriesItsVersion) {
    // A null path reads the running test program itself, whose own note is expected to carry these
    // values.
    EXPECT_EQ(GetFileVersionText(nullptr), "2,0,1,1");
    const auto info = CVersionInfo::Read("/proc/self/exe");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->m_anProductVersion, (std::array<uint16_t, 4>{1, 0, 0, 1}));
    EXPECT_EQ(info->m_strDescription, "Dateiinhalt hexadezimal darstellen");
}

TEST(VersionInfo, FilesWithoutTheNoteGiveNoText) {
    const TempDir dir;
    SElfLayout otherSection;
    otherSection.sectionName = ".note.other";
    SElfLayout otherOwner;
    otherOwner.owner = "Pyxwel";
    SElfLayout otherType;
    otherType.type = 2;
    SElfLayout shortDescriptor;
    // Seven parts and no text leave a 14-byte descriptor, shorter than eight parts plus a
    // terminating NUL.
    shortDescriptor.parts = {1, 2, 3, 4, 5, 6, 7};
    shortDescriptor.description.clear();
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    // A FIFO without a writer would block a plain open.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const std::string paths[] = {
        "/bin/true",
        dir.Write("text.txt", std::string("Kein Programm\n")),
        dir.Write("empty", std::string()),
        dir.Write("magic-only", std::string("\x7F"
                                            "ELF")),
        dir.Write("other-section", Elf(otherSection)),
        dir.Write("other-owner", Elf(otherOwner)),
        dir.Write("other-type", Elf(otherType)),
        dir.Write("short-descriptor", Elf(shortDescriptor)),
        dir.File("folder"),
        dir.File("fifo"),
        dir.File("missing"),
    };
    for (const std::string& path : paths)
        EXPECT_EQ(GetFileVersionText(path.c_str()), "") << path;
}

// Cut short anywhere, the file no longer holds the whole note and its section headers: no
// version, and no read beyond the file's end.
TEST(VersionInfo, TruncatedFilesGiveNoText) {
    const TempDir dir;
    for (const bool b64 : {true, false}) {
        SElfLayout layout;
        layout.b64 = b64;
        const std::vector<unsigned char> whole = Elf(layout);
        const std::string path = dir.Write("cut", whole);
        ASSERT_EQ(GetFileVersionText(path.c_str()), "10,2,300,4000");
        // The post-decrement starts the loop at whole.size() - 1 and ends it at 0, so every
        // shorter length, down to an empty file, is tried.
        for (size_t length = whole.size(); length-- > 0;) {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
            EXPECT_EQ(GetFileVersionText(path.c_str()), "") << "length " << length;
        }
    }
}

// Headers of random bytes point anywhere: offsets and sizes beyond the file, huge counts.
TEST(VersionInfo, GarbageHeadersAreRefused) {
    const TempDir dir;
    const std::string path = dir.File("garbage");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // A fixed seed keeps the 200 trials the same on every run.
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<unsigned char> bytes(64 + random() % 512);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(random());
        std::memcpy(bytes.data(),
                    "\x7F"
                    "ELF",
                    4);
        // Class and byte order cycle through all four pairs every four trials, so each layout gets
        // garbage section fields.
        bytes[4] = static_cast<unsigned char>(1 + trial % 2);
        bytes[5] = static_cast<unsigned char>(1 + (trial / 2) % 2);
        // Emptied first, so no bytes of a longer earlier trial stay behind the new ones.
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        EXPECT_EQ(GetFileVersionText(path.c_str()), "") << "trial " << trial;
    }
    ::close(fd);
}

} // namespace
