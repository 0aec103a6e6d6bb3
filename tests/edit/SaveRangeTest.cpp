/*
 * Tests writing a byte range of the open document to a file of its own, through the EditFixture
 * document. OnSaveRangeAs takes its target from the fake UI's save-as path after proposing a name,
 * while SaveRange writes straight to a given path. The range must show pending changes, keep the
 * holes of a sparse source, and be refused when the target is the data file or the range no longer
 * lies in the file.
 */
#include "platform/CFileError.h"
#include "tests/edit/EditFixture.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SaveRangeTest = EditFixture;
using Bytes = std::vector<unsigned char>;

// The range as shown, changes included, at the start of the new file; the changes outside it
// are not in it, and the document stays as changed as it was.
TEST_F(SaveRangeTest, WritesTheRangeAsShown) {
    // The data file is checked again at the end, to show that no range save writes to it.
    const auto original = Pattern(200000);
    const std::string data = dir.Write("data.bin", original);
    Open(data);
    auto shown = original;
    // Changes at the first and last byte and between, so each range below both includes and leaves
    // out some of them.
    for (const int64_t pos : {0, 99, 100, 65535, 150000, 199999}) {
        doc.SetByte(pos, 0xEE);
        shown[static_cast<size_t>(pos)] = 0xEE;
    }
    struct Case {
        int64_t start;
        int64_t length;
    };
    for (const Case c :
         {Case{0, 200000}, Case{100, 65436}, Case{65535, 1}, Case{199999, 1}, Case{1, 99}}) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.length);
        ui.m_strSaveAsPath = dir.File("range");
        EXPECT_TRUE(doc.OnSaveRangeAs(c.start, c.length));
        // The proposed name is the file's stem plus the inclusive first and last position, for
        // 100+65436 "data_100-65535.bin".
        EXPECT_EQ(ui.m_proposedNames.back(),
                  dir.File("data_" + std::to_string(c.start) + "-" +
                           std::to_string(c.start + c.length - 1) + ".bin"));
        EXPECT_EQ(ReadAll(dir.File("range")),
                  Bytes(shown.begin() + c.start, shown.begin() + c.start + c.length));
        // Saving a range is no complete copy, so the document stays modified.
        EXPECT_TRUE(doc.IsModified());
    }
    EXPECT_EQ(ReadAll(data), original);
    EXPECT_EQ(ui.m_progressTexts.back(),
              "Der Bereich wird nach " + dir.File("range") + " geschrieben ...");
}

// A range inside a sparse file keeps its holes, also where it starts inside one.
TEST_F(SaveRangeTest, KeepsHoles) {
    // A 1 GiB file whose only data are 4096 pattern bytes at 600 MiB; the change at 300 MiB falls
    // into a hole.
    const int64_t length = int64_t{1} << 30;
    const int64_t dataAt = int64_t{600} << 20;
    Open(dir.Sparse("data", length, dataAt, Pattern(4096)));
    doc.SetByte(int64_t{300} << 20, 0x55);
    // The range starts 3 bytes past 200 MiB, inside a hole and off any block boundary, and ends at
    // 700 MiB, past the data.
    const int64_t start = (int64_t{200} << 20) + 3;
    const int64_t n = int64_t{500} << 20;
    const std::string target = dir.File("range");
    ASSERT_TRUE(doc.SaveRange(target, start, n));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, n);
    // Though the target is 500 MiB long, under 4 MiB of it may be allocated, so the holes must
    // stay holes.
    EXPECT_LT(st.st_blocks * 512, 4 << 20);
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    Bytes got(4096);
    // A position p of the source is at p - start in the target.
    ASSERT_EQ(::pread(fd, got.data(), got.size(), dataAt - start), 4096);
    EXPECT_EQ(got, Pattern(4096));
    unsigned char byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, (int64_t{300} << 20) - start), 1);
    EXPECT_EQ(byte, 0x55);
    ::close(fd);
}

// Refused: the data file itself, under any name, and a range the file no longer holds.
TEST_F(SaveRangeTest, RefusesTheDataFileAndRangesOutside) {
    const auto original = Pattern(1000);
    const std::string data = dir.Write("data", original);
    const std::string link = dir.File("link");
    // A symbolic link to the data file: the target must be refused by what it is, not by its name.
    ASSERT_EQ(::symlink(data.c_str(), link.c_str()), 0);
    Open(data);
    doc.SetByte(1, 0);
    ui.m_strSaveAsPath = link;
    EXPECT_FALSE(doc.OnSaveRangeAs(0, 10));
    EXPECT_EQ(ui.m_errors,
              std::vector<std::string>{"Freigabeverletzung beim Zugriff auf " + link + "."});
    EXPECT_EQ(ReadAll(data), original);

    // Shrinking the file on disk to 500 bytes leaves 400+200 partly outside it, while 400+100
    // still fits.
    ASSERT_EQ(::truncate(data.c_str(), 500), 0);
    EXPECT_FALSE(doc.SaveRange(dir.File("range"), 400, 200));
    ASSERT_FALSE(ui.m_messages.empty());
    EXPECT_NE(ui.m_messages.back().find("Der Bereich liegt nicht mehr ganz in der Datei"),
              std::string::npos);
    // A refused range creates no target file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("range")));
    EXPECT_TRUE(doc.SaveRange(dir.File("range"), 400, 100));
}

} // namespace
