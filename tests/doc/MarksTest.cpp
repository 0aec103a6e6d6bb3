/*
 * Drives CPyxwellDoc's marks, which are sorted byte positions in the open file with equal ones
 * allowed, through fake frame, view and UI objects. The tests cover setting and removing single
 * marks, finding marks from the page start, and clearing them, along with reading and writing
 * marks files of 8-byte little-endian records. SetMarks replaces the list directly and rebuilds
 * the page flags, so each case starts from a known state. The frame records every mark count it is
 * shown and the view every hint it gets. Failing reads and writes are checked against folders,
 * links to the data file, special files, a file size limit and unwritable folders.
 */
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CFileError.h"
#include "tests/support/CFakeDocFrame.h"
#include "tests/support/CFakeDocView.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Marks = std::vector<int64_t>;

// The first position that 32 bits cannot hold.
constexpr int64_t TWO_TO_32 = int64_t{1} << 32;

// Encodes each mark as 8 bytes, low byte first, of its two's-complement value; for example -2
// gives FE followed by seven FF bytes.
std::vector<unsigned char> Records(const Marks& marks) {
    std::vector<unsigned char> bytes;
    for (const int64_t mark : marks) {
        auto v = static_cast<uint64_t>(mark);
        for (int i = 0; i < 8; ++i, v >>= 8)
            bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    }
    return bytes;
}

// A document on a 1000-byte data file with pages of 16 bytes, wired to the fakes.
class MarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc.SetFrame(&m_frame);
        m_doc.SetUi(&m_ui);
        m_doc.AddView(&m_view);
        m_dataPath = m_dir.Write("probe.bin", Pattern(1000));
        Open(m_dataPath);
    }
    void Open(const std::string& path, OpenMarks marks = {}) {
        ASSERT_EQ(m_doc.OpenDocumentFile(path, std::move(marks)), CPyxwellDoc::OpenResult::Opened);
        m_doc.MoveTo(POS_FIRST, true);
    }
    // Puts `marks` in place as they would be after reading a marks file, equal ones included.
    void SetMarks(Marks marks) {
        std::sort(marks.begin(), marks.end());
        // The list is assigned directly, so no count is shown; PreparePage then rebuilds the flags
        // of the current page from it.
        m_doc.m_arMarks = marks;
        m_doc.PreparePage();
        // Cleared so each case sees only the counts shown by the call under test.
        m_frame.m_counts.clear();
    }
    [[nodiscard]] bool Flag(int64_t pos) const {
        // Turns an absolute position into an offset from the page start; the position must lie
        // within the flags the page holds.
        return m_doc.IsByteMarked(static_cast<int>(pos - m_doc.m_nPageStart));
    }

    TempDir m_dir;
    CFakeDocFrame m_frame;
    CFakeDocView m_view;
    CFakeUi m_ui;
    CPyxwellDoc m_doc;
    std::string m_dataPath;
};

TEST_F(MarksTest, SetMarkChangesListCountAndFlag) {
    const struct {
        const char* name;
        Marks before;
        int64_t pos;
        bool bSet;
        Marks after;
        // Empty when the call changes nothing, so no count is shown.
        std::vector<int64_t> counts; // shown by this call
        bool bFlag;                  // the byte's flag afterwards
    } cases[] = {
        {"set on an unmarked byte", {9, 1}, 5, true, {1, 5, 9}, {3}, true},
        {"set on a marked byte", {1, 5}, 5, true, {1, 5}, {}, true},
        {"remove a mark that does not exist", {1, 9}, 5, false, {1, 9}, {}, false},
        {"remove a mark", {1, 5, 9}, 5, false, {1, 9}, {2}, false},
        {"remove one of two equal marks", {5, 5}, 5, false, {5}, {1}, true},
        {"set in the look-ahead", {}, 20, true, {20}, {1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetMarks(c.before);
        m_doc.SetMark(c.pos, c.bSet);
        EXPECT_EQ(m_doc.GetMarks(), c.after);
        EXPECT_EQ(m_frame.m_counts, c.counts);
        EXPECT_EQ(Flag(c.pos), c.bFlag);
    }
}

TEST_F(MarksTest, SetMarkOutsideThePageLeavesItsFlags) {
    SetMarks({3});
    // A mark far past the page must not disturb any of the flags checked below.
    m_doc.SetMark(500, true);
    EXPECT_TRUE(Flag(3));
    for (int i = 0; i < 66; ++i)
        EXPECT_EQ(m_doc.IsByteMarked(i), i == 3) << i;
}

TEST_F(MarksTest, FindMarkFromThePageStart) {
    const struct {
        Marks marks;
        int64_t start;
        int64_t request;
        bool bAnswer;
        int64_t target;
    } cases[] = {
        {{10, 20, 30}, 20, POS_FIRST, true, 10},
        {{10, 20, 30}, 20, POS_PREV, true, 10},
        {{10, 20, 30}, 20, POS_NEXT, true, 30},
        {{10, 20, 30}, 20, POS_LAST, true, 30},
        {{10, 20, 30}, 30, POS_NEXT, false, 30},
        {{10, 20, 30}, 30, POS_LAST, false, 30},
        {{10, 20, 30}, 30, POS_FIRST, true, 10},
        {{10, 20, 30}, 30, POS_PREV, true, 20},
        {{10, 20}, 5, POS_PREV, false, 10},
        {{10, 20}, 5, POS_FIRST, true, 10},
        {{10, 20}, 5, POS_NEXT, true, 10},
        {{10, 20}, 5, POS_LAST, true, 20},
        {{7}, 7, POS_FIRST, false, 7},
        {{7}, 7, POS_PREV, false, 7},
        {{7}, 7, POS_NEXT, false, 7},
        {{7}, 7, POS_LAST, false, 7},
        {{10, 20}, 25, POS_NEXT, false, 20},
        {{10, 20}, 25, POS_PREV, true, 20},
        {{10, 20}, 15, POS_NEXT, true, 20},
        {{10, 20}, 15, POS_PREV, true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " request " << c.request
                                          << " marks " << c.marks.size());
        SetMarks(c.marks);
        ASSERT_TRUE(m_doc.MoveTo(c.start, true));
        int64_t target = -99;
        EXPECT_EQ(m_doc.FindMark(c.request, &target), c.bAnswer);
        EXPECT_EQ(target, c.target);
        // A null target is accepted and gives the same answer.
        EXPECT_EQ(m_doc.FindMark(c.request, nullptr), c.bAnswer);
    }
}

TEST_F(MarksTest, FindMarkWithEqualMarksAndWithout) {
    SetMarks({10, 10, 20});
    ASSERT_TRUE(m_doc.MoveTo(10, true));
    int64_t target = -99;
    // Equal marks at the page start count as the start itself, so nothing lies before it.
    EXPECT_FALSE(m_doc.FindMark(POS_PREV, &target));
    EXPECT_EQ(target, 10);
    EXPECT_TRUE(m_doc.FindMark(POS_NEXT, &target));
    EXPECT_EQ(target, 20);

    // No marks, or no file: nothing found and the target is not touched.
    m_doc.ClearMarks();
    target = -99;
    EXPECT_FALSE(m_doc.FindMark(POS_FIRST, &target));
    EXPECT_EQ(target, -99);
    m_doc.SetMark(10, true);
    // With no file open, FindMark answers false even though a mark is in the list.
    m_doc.DeleteContents();
    m_doc.m_arMarks = {10};
    EXPECT_FALSE(m_doc.FindMark(POS_FIRST, &target));
    EXPECT_EQ(target, -99);
}

TEST_F(MarksTest, NextMarkWalksToTheLastAndStops) {
    SetMarks({3, 40, 700});
    std::vector<int64_t> visited;
    int64_t target = 0;
    // Each step moves the page onto the found mark, so the next search starts from it.
    while (m_doc.FindMark(POS_NEXT, &target)) {
        visited.push_back(target);
        m_doc.MoveTo(target, true);
    }
    EXPECT_EQ(visited, (std::vector<int64_t>{3, 40, 700}));
    // At 700, LAST finds the page start itself and answers false, while FIRST still finds 3.
    EXPECT_FALSE(m_doc.FindMark(POS_LAST, nullptr));
    EXPECT_TRUE(m_doc.FindMark(POS_FIRST, nullptr));
}

TEST_F(MarksTest, RemoveAllMarksRefreshesTheView) {
    SetMarks({2, 4});
    m_view.m_hints.clear();
    m_doc.RemoveAllMarks();
    EXPECT_TRUE(m_doc.GetMarks().empty());
    // The frame is shown a count of 0, the flags are cleared and the view gets exactly one marks
    // hint.
    EXPECT_EQ(m_frame.m_counts, std::vector<int64_t>{0});
    EXPECT_FALSE(Flag(2));
    EXPECT_FALSE(Flag(4));
    EXPECT_EQ(m_view.m_hints, std::vector<int>{HINT_MARKS_CHANGED});
}

TEST_F(MarksTest, ClearMarksLeavesTheFlagsToTheCaller) {
    SetMarks({2});
    m_doc.ClearMarks();
    EXPECT_EQ(m_frame.m_counts, std::vector<int64_t>{0});
    // The count drops to 0, but the flag stays set until the caller rebuilds the page.
    EXPECT_TRUE(Flag(2));
}

TEST_F(MarksTest, WriteMarksGivesLittleEndianRecordsInOrder) {
    // The marks are sorted, so the file holds -2, 16 and then the large value.
    SetMarks({0x0102030405060708, -2, 16});
    const std::string path = m_dir.File("out.mrk");
    ASSERT_TRUE(m_doc.WriteMarks(path));
    const std::vector<unsigned char> expected = {
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // -2
        0x10, 0,    0,    0,    0,    0,    0,    0,    // 16
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
    };
    EXPECT_EQ(ReadAll(path), expected);
    // Writing changes no marks, so no count is shown.
    EXPECT_TRUE(m_frame.m_counts.empty());
}

TEST_F(MarksTest, ReadMarksTakesEveryWholeRecord) {
    // Two whole records followed by four stray bytes, 20 bytes in all.
    std::vector<unsigned char> twenty = Records({300, 7});
    twenty.insert(twenty.end(), {1, 2, 3, 4});
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        Marks before;
        Marks after;
    } cases[] = {
        {"20 bytes: two marks, the rest ignored", twenty, {}, {7, 300}},
        {"empty file keeps the marks", {}, {5}, {5}},
        {"added to existing marks and sorted", Records({9, -1, 3}), {4, 8}, {-1, 3, 4, 8, 9}},
        {"equal positions kept", Records({4}), {4}, {4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetMarks(c.before);
        EXPECT_TRUE(m_doc.ReadMarks(m_dir.Write("in.mrk", c.bytes)));
        EXPECT_EQ(m_doc.GetMarks(), c.after);
        EXPECT_EQ(m_frame.m_counts.back(), static_cast<int64_t>(c.after.size()));
    }
}

TEST_F(MarksTest, ReadingTwiceDoublesAndOneRemovalKeepsTheMark) {
    const std::string path = m_dir.Write("in.mrk", Records({2, 6}));
    ASSERT_TRUE(m_doc.ReadMarks(path));
    ASSERT_TRUE(m_doc.ReadMarks(path));
    // Every read adds to the list, so reading the same file twice doubles each mark.
    EXPECT_EQ(m_doc.GetMarks(), (Marks{2, 2, 6, 6}));
    EXPECT_EQ(m_frame.m_counts.back(), 4);
    m_doc.PreparePage();
    m_doc.SetMark(2, false);
    EXPECT_EQ(m_doc.GetMarkCount(), 3);
    // One of the two equal marks remains, so the flag stays set until the second removal.
    EXPECT_TRUE(Flag(2));
    m_doc.SetMark(2, false);
    EXPECT_FALSE(Flag(2));
}

TEST_F(MarksTest, FailedReadRemovesEveryMark) {
    const std::string folder = m_dir.File("folder.mrk");
    std::filesystem::create_directory(folder);
    const std::string fifo = m_dir.File("fifo.mrk");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The data file through any name: it is held, as it would be against any other reader.
    const std::string hardLink = m_dir.File("hard.mrk");
    // A hard link to the data file, which has to be refused like the data file itself.
    ASSERT_EQ(::link(m_dataPath.c_str(), hardLink.c_str()), 0);
    const std::string symLink = m_dir.File("sym.mrk");
    ASSERT_EQ(::symlink(m_dataPath.c_str(), symLink.c_str()), 0);
    // More marks than memory: the largest sparse file the file system takes.
    const std::string immense = m_dir.Write("immense.mrk", "");
    const int fd = ::open(immense.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool sized = false;
    // Tries the lengths from largest down; the short-circuit stops at the first one that ftruncate
    // accepts.
    for (const int64_t length : {INT64_MAX, (int64_t{1} << 44) - 4096, int64_t{1} << 40})
        sized = sized || ::ftruncate(fd, length) == 0;
    ::close(fd);
    ASSERT_TRUE(sized);
    for (const std::string& path :
         {m_dir.File("missing.mrk"), folder, fifo, std::string("/dev/zero"), m_dataPath, hardLink,
          symLink, immense}) {
        SCOPED_TRACE(path);
        SetMarks({1, 2, 3});
        // Every unreadable source is expected to fail, remove all marks and show a count of 0.
        EXPECT_FALSE(m_doc.ReadMarks(path));
        EXPECT_TRUE(m_doc.GetMarks().empty());
        EXPECT_EQ(m_frame.m_counts.back(), 0);
    }
}

TEST_F(MarksTest, WriteOntoTheDataFileIsRefused) {
    const std::string hardLink = m_dir.File("hard.mrk");
    ASSERT_EQ(::link(m_dataPath.c_str(), hardLink.c_str()), 0);
    const std::string symLink = m_dir.File("sym.mrk");
    ASSERT_EQ(::symlink(m_dataPath.c_str(), symLink.c_str()), 0);
    // The data file reached through a redundant "/./" segment.
    const std::string dotted = m_dir.Path() + "/./probe.bin";
    SetMarks({1, 2});
    // The data file named directly, through either kind of link, or by the dotted path must all be
    // refused and left unchanged.
    for (const std::string& path : {m_dataPath, hardLink, symLink, dotted}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(m_doc.WriteMarks(path));
        EXPECT_EQ(ReadAll(m_dataPath), Pattern(1000));
    }
    EXPECT_EQ(m_doc.GetMarks(), (Marks{1, 2}));
}

TEST_F(MarksTest, FailedWriteLeavesTheEarlierFile) {
    const std::string path = m_dir.File("out.mrk");
    SetMarks({1, 2});
    ASSERT_TRUE(m_doc.WriteMarks(path));
    // The grown list needs 8016 bytes, far beyond the 100-byte limit set below.
    for (int64_t i = 0; i < 1000; ++i)
        m_doc.m_arMarks.push_back(100 + i);

    // A file size limit makes the write fail part-way, whoever runs the test.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ keeps the process alive, so the oversized write fails with an error
    // instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the handler are restored before any assertion can return early and leave them
    // in place.
    const bool written = m_doc.WriteMarks(path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The earlier 16-byte file must be intact, and the folder must hold no leftover file from the
    // failed write.
    EXPECT_EQ(ReadAll(path), Records({1, 2}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.mrk", "probe.bin"}));
}

// The user chose the file: a write that fails says why, writes nothing and keeps the marks.
TEST_F(MarksTest, FailedExportIsReported) {
    const std::string readOnly = m_dir.File("read-only");
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    struct Case {
        std::string path;
        // The expected messages are the German texts the document reports.
        std::string text; // empty: any text that names the path
    };
    std::vector<Case> cases = {
        {m_dir.File("missing/out.mrk"), m_dir.File("missing/out.mrk") + " wurde nicht gefunden."},
        {m_dataPath, "Freigabeverletzung beim Zugriff auf " + m_dataPath + "."},
        {"/proc/out.mrk", ""},
    };
    // The superuser may write into any folder.
    if (::geteuid() != 0)
        cases.push_back(
            {readOnly + "/out.mrk", "Zugriff auf " + readOnly + "/out.mrk wurde verweigert."});
    SetMarks({4, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_ui.m_errors.clear();
        m_ui.m_strMarksPath = c.path;
        m_doc.ExportMarks();
        // Each failed export reports exactly one error and leaves the marks unchanged.
        ASSERT_EQ(m_ui.m_errors.size(), 1U);
        if (c.text.empty())
            EXPECT_NE(m_ui.m_errors[0].find(c.path), std::string::npos);
        else
            EXPECT_EQ(m_ui.m_errors[0], c.text);
        EXPECT_EQ(m_doc.GetMarks(), (Marks{4, 8}));
    }
    EXPECT_FALSE(std::filesystem::exists("/proc/out.mrk"));
    EXPECT_TRUE(std::filesystem::is_empty(readOnly));
    EXPECT_EQ(ReadAll(m_dataPath), Pattern(1000));
    ::chmod(readOnly.c_str(), 0755);
}

TEST_F(MarksTest, MarksBeyondFourGibibytes) {
    // A sparse file just past 4 GiB, so positions beyond 32 bits can be marked, found, written and
    // read back.
    const std::string big = m_dir.Sparse("big.bin", TWO_TO_32 + 100);
    Open(big);
    m_doc.SetMark(TWO_TO_32, true);
    m_doc.SetMark(16, true);
    EXPECT_EQ(m_doc.GetMarks(), (Marks{16, TWO_TO_32}));

    int64_t target = 0;
    ASSERT_TRUE(m_doc.FindMark(POS_LAST, &target));
    EXPECT_EQ(target, TWO_TO_32);
    ASSERT_TRUE(m_doc.MoveTo(target, true));
    // The page starts exactly on the mark, so its flag is at offset 0.
    EXPECT_EQ(m_doc.m_nPageStart, TWO_TO_32);
    EXPECT_TRUE(m_doc.IsByteMarked(0));
    ASSERT_TRUE(m_doc.FindMark(POS_PREV, &target));
    EXPECT_EQ(target, 16);

    const std::string path = m_dir.File("big.mrk");
    ASSERT_TRUE(m_doc.WriteMarks(path));
    EXPECT_EQ(ReadAll(path), Records({16, TWO_TO_32}));
    m_doc.ClearMarks();
    ASSERT_TRUE(m_doc.ReadMarks(path));
    EXPECT_EQ(m_doc.GetMarks(), (Marks{16, TWO_TO_32}));
}

TEST_F(MarksTest, FoundPositionsReplaceTheMarksOnOpen) {
    SetMarks({1});
    // The found positions replace the earlier mark and are sorted with duplicates kept, including
    // 2000, which lies beyond the 100-byte file.
    Open(m_dir.Write("other.bin", Pattern(100)), {{}, {30, 2000, 10, 10}});
    EXPECT_EQ(m_doc.GetMarks(), (Marks{10, 10, 30, 2000}));
    EXPECT_EQ(m_frame.m_counts.back(), 4);
    EXPECT_TRUE(Flag(10));
}

TEST_F(MarksTest, CommandLineMarksFileIsReadAtTheOpen) {
    const std::string marksFile = m_dir.Write("cmd.mrk", Records({12, 3}));
    // A marks file named at the open is read as part of opening.
    Open(m_dir.Write("other.bin", Pattern(100)), {marksFile, {}});
    EXPECT_EQ(m_doc.GetMarks(), (Marks{3, 12}));
    EXPECT_TRUE(Flag(3));
    EXPECT_TRUE(Flag(12));

    // Found positions, when there are any, replace those of the marks file.
    Open(m_dataPath, {marksFile, {50}});
    // Found positions take precedence over the marks file, which is not read in addition.
    EXPECT_EQ(m_doc.GetMarks(), Marks{50});
}

TEST_F(MarksTest, DefaultMarksFileName) {
    const struct {
        const char* data;
        const char* marks;
    } cases[] = {
        {"/daten/probe.bin", "/daten/probe.mrk"},
        {"/daten/a.tar.gz", "/daten/a.tar.mrk"},
        {"/daten.v1/probe", "/daten.v1/probe.mrk"},
        {"probe.bin", "probe.mrk"},
    };
    for (const auto& c : cases) {
        m_doc.SetPathName(c.data);
        EXPECT_EQ(m_doc.DefaultMarksFileName(), c.marks);
    }
}

TEST_F(MarksTest, ExportAndImportGoThroughTheDialog) {
    SetMarks({4, 8});
    m_ui.m_strMarksPath = m_dir.File("chosen.mrk");
    m_doc.ExportMarks();
    EXPECT_TRUE(m_ui.m_bMarksSave);
    // The save dialog proposes the default marks name next to the data file.
    EXPECT_EQ(m_ui.m_strMarksProposed, m_dir.File("probe.mrk"));
    EXPECT_EQ(ReadAll(m_ui.m_strMarksPath), Records({4, 8}));

    m_view.m_hints.clear();
    m_doc.SetMark(4, false);
    m_doc.ImportMarks();
    EXPECT_FALSE(m_ui.m_bMarksSave);
    // Importing adds the file's {4, 8} to the remaining {8}.
    EXPECT_EQ(m_doc.GetMarks(), (Marks{4, 8, 8}));
    EXPECT_TRUE(Flag(4));
    EXPECT_EQ(m_view.m_hints, std::vector<int>{HINT_MARKS_CHANGED});

    // A failed read refreshes the view too; a cancelled dialog does nothing.
    m_ui.m_strMarksPath = m_dir.File("missing.mrk");
    // A missing file clears every mark and still sends a marks hint to the view.
    m_doc.ImportMarks();
    EXPECT_TRUE(m_doc.GetMarks().empty());
    EXPECT_FALSE(Flag(4));
    EXPECT_EQ(m_view.m_hints.size(), 2U);
    // An empty chosen path stands for a cancelled dialog, so neither import nor export changes
    // anything.
    m_ui.m_strMarksPath.clear();
    SetMarks({4});
    m_doc.ImportMarks();
    m_doc.ExportMarks();
    EXPECT_EQ(m_doc.GetMarks(), Marks{4});
    EXPECT_EQ(m_view.m_hints.size(), 2U);
    EXPECT_EQ(ReadAll(m_dir.File("chosen.mrk")), Records({4, 8}));
}

} // namespace
