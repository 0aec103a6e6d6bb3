/*
 * Exercises CPyxwellDoc against fake frame, view and UI objects and real files in a temporary
 * directory. It covers resolving position requests and paging, loading a page with its look-ahead,
 * and recording byte changes. It also covers writing a copy that carries the changes, reacting to
 * a data file that grows, shrinks or is replaced, and opening and closing. Table tests reopen a
 * freshly named file for each case through Open, then compare the document's page fields and what
 * the fakes recorded: calls, messages, questions and errors. Copies are checked by reading the
 * target back and by listing the directory for leftover files.
 */
#include "doc/CCopyProgress.h"
#include "doc/CPyxwellDoc.h"
#include "platform/CFileError.h"
#include "tests/support/CFakeDocFrame.h"
#include "tests/support/CFakeDocView.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TempDir.h"
#include "text/GroupedNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// 2^30 = 1073741824 bytes; lengths of 5 * GIB push positions and lengths past what 32 bits hold.
constexpr int64_t GIB = int64_t{1} << 30;
// Exact text the UI is expected to receive for any file that cannot be shown.
const std::string OPEN_ERROR = "Open-Fehler";
// Exact unsaved-changes question SaveModified is expected to put to the UI, trailing newline
// included.
const std::string SAVE_QUESTION = "Die Daten wurden geändert.\nSollen die geänderten Daten in eine "
                                  "neue Datei abgespeichert werden?\n";

// State of the loaded page, captured so a failed or refused operation can be shown to leave the
// page untouched.
struct PageSnapshot {
    int64_t start;
    uint32_t bytes;
    uint32_t extra;
    std::vector<unsigned char> page;
    std::vector<unsigned char> flags;
    // The defaulted comparison covers every field, so one EXPECT_EQ compares start, sizes, page
    // bytes and flags together.
    bool operator==(const PageSnapshot&) const = default;
};

class DocumentTest : public ::testing::Test {
protected:
    // The view asks for 256-byte pages and points back at the document. The default answer Cancel
    // makes any unexpected unsaved-changes question stop the open, which then fails Open.
    DocumentTest() {
        view.m_nPageBytes = 256;
        view.m_pLoadDoc = &doc;
        ui.m_answer = IDocUi::Answer::Cancel;
        doc.AddView(&view);
        doc.SetFrame(&frame);
        doc.SetUi(&ui);
    }

    // Opens as the program does: the unsaved-changes question, the open, the first page.
    void Open(const std::string& path) {
        // A fatal failure here ends only this helper; the calling test body keeps running with
        // whatever the document holds.
        ASSERT_EQ(doc.OpenDocumentFile(path), CPyxwellDoc::OpenResult::Opened);
    }

    PageSnapshot Snapshot() const {
        // Only page plus look-ahead bytes are copied, so buffer bytes past them do not affect the
        // comparison; the flags are copied whole, so a stray flag anywhere shows.
        const size_t n = doc.m_nPageBytes + doc.m_nExtraBytes;
        return {doc.m_nPageStart, doc.m_nPageBytes, doc.m_nExtraBytes,
                std::vector<unsigned char>(doc.m_abPage.begin(), doc.m_abPage.begin() + n),
                std::vector<unsigned char>(doc.m_abFlags.begin(), doc.m_abFlags.end())};
    }

    // A new file name for each case of a table: rewriting a file the document holds would
    // keep its inode and count as the file already open.
    std::string Fresh(const std::string& base) { return base + std::to_string(++m_nFresh); }

    // Names in the temporary directory other than `keep`: a leftover temporary file shows here.
    std::vector<std::string> OtherEntries(const std::vector<std::string>& keep) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            // Compares bare file names, so any entry not listed counts, whatever its type.
            if (std::find(keep.begin(), keep.end(), name) == keep.end())
                names.push_back(name);
        }
        return names;
    }

    TempDir dir;
    CFakeDocFrame frame;
    CFakeDocView view;
    CFakeUi ui;
    // Declared last, so it is destroyed first, before the frame, view and UI it was given pointers
    // to.
    CPyxwellDoc doc;

private:
    // Suffix counter for Fresh; it restarts at 0 in each test, so the first fresh name ends in 1.
    int m_nFresh = 0;
};

// --- Position requests -------------------------------------------------------------------

struct ResolveCase {
    const char* name;
    int64_t length;
    // view.m_nPageBytes while the file is opened and the page is moved to start.
    uint32_t viewPage;
    // Put into the frame only after the move, so it affects GetStep and ResolvePosition but not
    // the load; rows with NO_PAGE_SIZE expect the view page as step.
    uint32_t typedPage;
    int64_t start;
    int64_t request;
    // Expected GetStep result.
    uint32_t step;
    // Expected ResolvePosition result for request.
    int64_t target;
};

// Last is length minus step (1000 - 256 = 744), floored at 0 for a 100-byte file. Next adds the
// step without clamping (900 + 256 = 1156), and prev subtracts it (300 - 256 = 44). A typed page
// at or above the length is cut to length - 1 (99 for 100 bytes), so last gives 100 - 99 = 1. A
// typed 0 gives step 0, so next and prev stay put.
const ResolveCase RESOLVE_CASES[] = {
    {"first", 1000, 256, NO_PAGE_SIZE, 300, POS_FIRST, 256, 0},
    {"last", 1000, 256, NO_PAGE_SIZE, 0, POS_LAST, 256, 744},
    {"last of a short file", 100, 256, NO_PAGE_SIZE, 0, POS_LAST, 256, 0},
    {"next is not clamped", 1000, 256, NO_PAGE_SIZE, 900, POS_NEXT, 256, 1156},
    {"prev", 1000, 256, NO_PAGE_SIZE, 300, POS_PREV, 256, 44},
    {"prev at exactly one step", 1000, 256, NO_PAGE_SIZE, 256, POS_PREV, 256, 0},
    {"current", 1000, 256, NO_PAGE_SIZE, 300, POS_CURRENT, 256, 300},
    {"real position", 1000, 256, NO_PAGE_SIZE, 0, 777, 256, 777},
    {"negative position", 1000, 256, NO_PAGE_SIZE, 0, -5, 256, -5},
    {"typed page 0: next stays", 100, 256, 0, 40, POS_NEXT, 0, 40},
    {"typed page 0: prev stays", 100, 256, 0, 40, POS_PREV, 0, 40},
    {"typed page above length: next", 100, 256, 1000, 0, POS_NEXT, 99, 99},
    {"typed page above length: last", 100, 256, 1000, 0, POS_LAST, 99, 1},
    {"typed page equal to length", 100, 256, 100, 0, POS_NEXT, 99, 99},
    {"typed page just below length", 100, 256, 99, 0, POS_NEXT, 99, 99},
    {"typed page on an empty file", 0, 256, 5, 0, POS_NEXT, 0xFFFFFFFF, 0xFFFFFFFF},
    {"view page beyond the buffer", 200000, 70000, NO_PAGE_SIZE, 0, POS_NEXT, MAX_PAGE_BYTES,
     MAX_PAGE_BYTES},
    {"typed page kept on a file over 4 GiB", 5 * GIB, 256, 0xFFFFFFF0, 0, POS_NEXT, 0xFFFFFFF0,
     0xFFFFFFF0},
    {"4294967295 is taken as first", 5 * GIB, 256, NO_PAGE_SIZE, 4096, 4294967295LL, 256, 0},
    {"4294967291 is taken as current", 5 * GIB, 256, NO_PAGE_SIZE, 4096, 4294967291LL, 256, 4096},
    {"last over 4 GiB", 5 * GIB, 256, NO_PAGE_SIZE, 0, POS_LAST, 256, 5 * GIB - 256},
};

TEST_F(DocumentTest, ResolvesRequestsAndStep) {
    for (const ResolveCase& c : RESOLVE_CASES) {
        SCOPED_TRACE(c.name);
        view.m_nPageBytes = c.viewPage;
        // Cleared before the open so the load uses only the view page.
        frame.m_nPageSize = NO_PAGE_SIZE;
        Open(dir.Sparse(Fresh("data"), c.length));
        ASSERT_TRUE(doc.MoveTo(c.start, false));
        // Each start is below the length or 0, so the page begins exactly there.
        ASSERT_EQ(doc.m_nPageStart, c.start);
        frame.m_nPageSize = c.typedPage;
        EXPECT_EQ(doc.GetStep(), c.step);
        EXPECT_EQ(doc.ResolvePosition(c.request), c.target);
    }
}

TEST_F(DocumentTest, NextNearTheLargestPositionDoesNotOverflow) {
    Open(dir.Sparse("data", 100));
    // Set directly, bypassing MoveTo, so that adding a 256-byte step would pass INT64_MAX; the
    // expected result saturates instead of wrapping negative.
    doc.m_nPageStart = INT64_MAX - 10;
    EXPECT_EQ(doc.ResolvePosition(POS_NEXT), INT64_MAX);
}

struct CanMoveCase {
    const char* name;
    int64_t length;
    uint32_t typedPage;
    int64_t request; // where the page is loaded, with a 256-byte view page
    // Expected CanMove results for POS_FIRST, POS_PREV, POS_NEXT and POS_LAST, in that order.
    bool first, prev, next, last;
};

// A 256-byte file shown from 0 offers no move at all. With the page at 744, covering 744..999,
// next and last are both off.
const CanMoveCase CAN_MOVE_CASES[] = {
    {"empty file", 0, NO_PAGE_SIZE, POS_FIRST, false, false, false, true},
    {"exactly one page", 256, NO_PAGE_SIZE, POS_FIRST, false, false, false, false},
    {"shorter than a page", 100, NO_PAGE_SIZE, POS_FIRST, false, false, false, true},
    {"start of a longer file", 1000, NO_PAGE_SIZE, POS_FIRST, false, false, true, true},
    {"after the last page", 1000, NO_PAGE_SIZE, POS_LAST, true, true, false, false},
    {"inside the file", 1000, NO_PAGE_SIZE, 300, true, true, true, true},
    {"beyond the end", 1000, NO_PAGE_SIZE, 2000, true, true, true, true},
    {"last with a typed page stays enabled", 1000, 100, POS_LAST, true, true, false, true},
};

TEST_F(DocumentTest, CanMoveTable) {
    for (const CanMoveCase& c : CAN_MOVE_CASES) {
        SCOPED_TRACE(c.name);
        frame.m_nPageSize = NO_PAGE_SIZE;
        Open(dir.Sparse(Fresh("data"), c.length));
        // The typed size is in place before the move, so the POS_LAST row loads with the typed
        // step.
        frame.m_nPageSize = c.typedPage;
        ASSERT_TRUE(doc.MoveTo(c.request, true));
        EXPECT_EQ(doc.CanMove(POS_FIRST), c.first);
        EXPECT_EQ(doc.CanMove(POS_PREV), c.prev);
        EXPECT_EQ(doc.CanMove(POS_NEXT), c.next);
        EXPECT_EQ(doc.CanMove(POS_LAST), c.last);
    }
}

TEST_F(DocumentTest, NothingMovesWithoutAFile) {
    for (const int64_t request : {POS_FIRST, POS_PREV, POS_NEXT, POS_LAST})
        EXPECT_FALSE(doc.CanMove(request));
    // Set beforehand so the test can see MoveTo switch the slider off when no file is open.
    frame.m_bSliderEnabled = true;
    EXPECT_FALSE(doc.MoveTo(POS_FIRST, true));
    EXPECT_FALSE(frame.m_bSliderEnabled);
}

// --- Loading pages -----------------------------------------------------------------------

struct MoveCase {
    const char* name;
    int64_t length;
    int64_t request;
    // Expected page start after the move.
    int64_t start;
    // Expected page bytes.
    uint32_t bytes;
    // Expected look-ahead bytes.
    uint32_t extra;
};

// With a 256-byte view page, the look-ahead is 50 bytes when the file has them and 280 - 256 = 24
// when it does not. At 900 only 100 bytes remain. A request exactly at the length moves back to
// the last byte (999, 1 byte), while one past the length keeps its position with an empty page.
const MoveCase MOVE_CASES[] = {
    {"page with full look-ahead", 1000, POS_FIRST, 0, 256, 50},
    {"look-ahead cut by the end", 280, POS_FIRST, 0, 256, 24},
    {"page cut by the end", 1000, 900, 900, 100, 0},
    {"at the length: last byte", 1000, 1000, 999, 1, 0},
    {"beyond the length: empty page", 1000, 5000, 5000, 0, 0},
    {"empty file", 0, POS_FIRST, 0, 0, 0},
    {"last of an empty file", 0, POS_LAST, 0, 0, 0},
};

TEST_F(DocumentTest, LoadsPageAndLookAhead) {
    for (const MoveCase& c : MOVE_CASES) {
        SCOPED_TRACE(c.name);
        // The expectations treat byte i of the pattern as i & 0xFF.
        const auto bytes = Pattern(static_cast<size_t>(c.length));
        Open(dir.Write(Fresh("data"), bytes));
        ASSERT_TRUE(doc.MoveTo(c.request, true));
        EXPECT_EQ(doc.m_nPageStart, c.start);
        EXPECT_EQ(doc.m_nPageBytes, c.bytes);
        EXPECT_EQ(doc.m_nExtraBytes, c.extra);
        // Frame position and slider follow every load, even an empty page.
        EXPECT_EQ(frame.m_nPosition, c.start);
        EXPECT_TRUE(frame.m_bSliderEnabled);
        // Checks page and look-ahead together against the file at the loaded start.
        for (uint32_t i = 0; i < c.bytes + c.extra; ++i)
            ASSERT_EQ(doc.m_abPage[i], bytes[static_cast<size_t>(c.start) + i]) << i;
    }
}

TEST_F(DocumentTest, BadSeekKeepsTheOldPage) {
    const std::string path = dir.Write("data", Pattern(1000));
    Open(path);
    ASSERT_TRUE(doc.MoveTo(300, true));
    // Captured after a real load, so the comparison shows the failing seek changed nothing.
    const PageSnapshot before = Snapshot();
    // Counts frame position updates; the same count afterwards means the frame was never told of
    // the failed move.
    const int calls = frame.m_nSetPositionCalls;
    try {
        // ResolvePosition passes a negative real position through unchanged (see the table), so
        // the failure comes at the seek, as a CFileError.
        doc.MoveTo(-1, true);
        FAIL() << "no error";
    } catch (const CFileError& error) {
        EXPECT_EQ(error.Cause(), FileCause::badSeek);
        // The message carries the path exactly as given to Open.
        EXPECT_EQ(error.Text(), "Positionierungsfehler auf " + path + ".");
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(frame.m_nSetPositionCalls, calls);
}

TEST_F(DocumentTest, UnchangedRequestReadsNothing) {
    const std::string path = dir.Write("data", Pattern(1000));
    Open(path);
    // Another writer changes the file behind the page: only a real read would show it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const unsigned char other = 0xEE;
    ASSERT_EQ(::pwrite(fd, &other, 1, 10), 1);
    ::close(fd);
    const int calls = frame.m_nSetPositionCalls;

    // Both requests resolve to the loaded start 0 with the same page size, so nothing is read and
    // byte 10 still shows 10.
    EXPECT_TRUE(doc.MoveTo(POS_CURRENT, true));
    EXPECT_TRUE(doc.MoveTo(0, true));
    EXPECT_EQ(doc.m_abPage[10], 10);
    EXPECT_EQ(frame.m_nSetPositionCalls, calls);

    // A different view page size makes the same position a different page, which forces a read.
    view.m_nPageBytes = 128;
    EXPECT_TRUE(doc.MoveTo(POS_CURRENT, false));
    EXPECT_EQ(doc.m_nPageBytes, 128u);
    EXPECT_EQ(doc.m_abPage[10], 0xEE);
    // The position did not move, so the frame is still not told.
    EXPECT_EQ(frame.m_nSetPositionCalls, calls);
}

TEST_F(DocumentTest, ViewPageIsCutToTheBuffer) {
    // More than the buffer allows; the page is expected to be cut to MAX_PAGE_BYTES with the full
    // LOOKAHEAD_BYTES after it.
    view.m_nPageBytes = 70000;
    Open(dir.Write("data", Pattern(200000)));
    EXPECT_EQ(doc.m_nPageBytes, MAX_PAGE_BYTES);
    EXPECT_EQ(doc.m_nExtraBytes, LOOKAHEAD_BYTES);
    // The file byte at index PAGE_BUFFER_SIZE - 1 lands in the buffer's last slot, so the load
    // filled the buffer to its end.
    EXPECT_EQ(doc.m_abPage[PAGE_BUFFER_SIZE - 1], static_cast<unsigned char>(PAGE_BUFFER_SIZE - 1));
    // Paging follows the page actually shown: nothing is skipped, and the last page ends at
    // the end of the file.
    ASSERT_TRUE(doc.MoveTo(POS_NEXT, true));
    // Next steps by MAX_PAGE_BYTES, the page actually shown, not by the 70000 the view asked for.
    EXPECT_EQ(doc.m_nPageStart, MAX_PAGE_BYTES);
    ASSERT_TRUE(doc.MoveTo(POS_LAST, true));
    EXPECT_EQ(doc.m_nPageStart + doc.m_nPageBytes, 200000);
    EXPECT_FALSE(doc.CanMove(POS_LAST));
    EXPECT_FALSE(doc.CanMove(POS_NEXT));
}

TEST_F(DocumentTest, FilesBeyondFourGiB) {
    // 4 GiB plus 1000, beyond any 32-bit offset.
    const int64_t far = 4 * GIB + 1000;
    const std::vector<unsigned char> marker = {0xDE, 0xAD, 0xBE, 0xEF};
    Open(dir.Sparse("big", 5 * GIB, far, marker));
    EXPECT_EQ(doc.m_nFileLength, 5 * GIB);
    // Range and shown length keep all 64 bits of 5 GiB.
    EXPECT_EQ(frame.m_nRangeLength, 5 * GIB);
    EXPECT_EQ(frame.m_nShownLength, 5 * GIB);

    // The page starts two bytes before the marker, so the marker bytes land at page indices 2 to
    // 5.
    ASSERT_TRUE(doc.MoveTo(far - 2, true));
    EXPECT_EQ(doc.m_nPageStart, far - 2);
    EXPECT_EQ(frame.m_nPosition, far - 2);
    EXPECT_EQ(doc.m_abPage[2], 0xDE);
    EXPECT_EQ(doc.m_abPage[5], 0xEF);

    // Recorded while this page is loaded. After leaving and coming back at far - 100, the change
    // sits at index far + 1 - (far - 100) = 101.
    doc.SetByte(far + 1, 0x11);
    ASSERT_TRUE(doc.MoveTo(POS_FIRST, true));
    ASSERT_TRUE(doc.MoveTo(far - 100, true));
    EXPECT_EQ(doc.m_abPage[101], 0x11);
    EXPECT_TRUE(doc.IsByteChanged(101));
    EXPECT_FALSE(doc.IsByteChanged(100));

    // A typed position equal to a request code is the code.
    ASSERT_TRUE(doc.MoveTo(4294967295LL, false));
    EXPECT_EQ(doc.m_nPageStart, 0);
}

// --- Changes -----------------------------------------------------------------------------

TEST_F(DocumentTest, ChangeInsideTheLookAheadIsApplied) {
    Open(dir.Write("data", Pattern(1000)));
    // The change at 266 is recorded on a page that starts there.
    ASSERT_TRUE(doc.MoveTo(266, true));
    doc.SetByte(266, 0xAB);
    // Back at 0 the page covers 0..255 and the look-ahead 256..305, so 266 falls in the look-ahead
    // and must be patched in with its flag.
    ASSERT_TRUE(doc.MoveTo(POS_FIRST, true));
    ASSERT_EQ(doc.m_nExtraBytes, 50u);
    EXPECT_EQ(doc.m_abPage[266], 0xAB);
    EXPECT_TRUE(doc.IsByteChanged(266));
    EXPECT_EQ(doc.m_abPage[265], 265 & 0xFF);
    EXPECT_FALSE(doc.IsByteChanged(265));
    // Beyond page and look-ahead: the flags stay 0.
    EXPECT_EQ(doc.m_abFlags[306], 0);
}

TEST_F(DocumentTest, SameByteChangedTwiceKeepsOneRecord) {
    Open(dir.Write("data", Pattern(1000)));
    EXPECT_FALSE(doc.IsModified());
    doc.SetByte(5, 0x41);
    EXPECT_EQ(doc.m_abPage[5], 0x41);
    doc.SetByte(5, 0x142); // only the low 8 bits reach the page
    // Changing the same position again replaces its record instead of adding one.
    EXPECT_EQ(doc.m_arChanges.size(), 1u);
    EXPECT_EQ(doc.m_abPage[5], 0x42);
    EXPECT_TRUE(doc.IsByteChanged(5));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.HasChanges());

    // Back to the file's own value: still a change.
    doc.SetByte(6, 6);
    EXPECT_TRUE(doc.IsByteChanged(6));
    EXPECT_EQ(doc.m_arChanges.size(), 2u);

    // Leaving the page and coming back shows the values come from the change list, not just from
    // the old buffer.
    ASSERT_TRUE(doc.MoveTo(500, true));
    ASSERT_TRUE(doc.MoveTo(POS_FIRST, true));
    EXPECT_EQ(doc.m_abPage[5], 0x42);
    EXPECT_TRUE(doc.IsByteChanged(5));
}

// --- Copy with the changes -----------------------------------------------------------------

struct CopyCase {
    const char* name;
    int64_t length;
    // Positions to change; each gets the complement of its original byte, so every change differs
    // from the file.
    std::vector<int64_t> changes;
};

TEST_F(DocumentTest, CopyHoldsTheFileWithEveryChange) {
    // Positions sit either side of chunk boundaries and on the last byte; one length is an exact
    // multiple of the chunk, so the final chunk is full.
    const CopyCase cases[] = {
        {"changes in two chunks", 200000, {10, 1000, 150000, 150001}},
        {"chunk edges and the last byte", 200000, {65534, 65535, 131069, 131070, 199999}},
        {"length a multiple of the chunk", 131070, {0, 131069}},
        {"no changes", 100, {}},
        {"empty file", 0, {}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto original = Pattern(static_cast<size_t>(c.length));
        // A fresh name for each case, since the old data file is removed while the copy name is
        // reused.
        const std::string dataName = Fresh("data");
        const std::string data = dir.Write(dataName, original);
        // The target starts longer than any copy here, so a copy that kept the old target's tail
        // would fail the comparison.
        const std::string target = dir.Write("copy", std::string(300000, 'x'));
        Open(data);
        auto expected = original;
        for (const int64_t pos : c.changes) {
            ASSERT_TRUE(doc.MoveTo(pos, false));
            const int value = static_cast<int>(~original[static_cast<size_t>(pos)] & 0xFF);
            doc.SetByte(pos, value);
            expected[static_cast<size_t>(pos)] = static_cast<unsigned char>(value);
        }
        // Returns to the first page so the snapshot can show that the copy does not move the page.
        ASSERT_TRUE(doc.MoveTo(POS_FIRST, true));
        const PageSnapshot before = Snapshot();

        ui.m_strSaveAsPath = target;
        EXPECT_TRUE(doc.OnFileSaveAs());
        EXPECT_TRUE(ui.m_errors.empty());
        // The save dialog is offered the data file's own path as the proposed name.
        EXPECT_EQ(ui.m_proposedNames.back(), data);
        EXPECT_TRUE(ReadAll(target) == expected);
        // The copy never writes the data file.
        EXPECT_TRUE(ReadAll(data) == original);
        // After a copy the document counts as unmodified, yet its change list remains, so later
        // copies still carry the changes.
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.HasChanges(), !c.changes.empty());
        EXPECT_EQ(Snapshot(), before);
        // Closes the data file, so it can be removed and the next case opens without a question.
        doc.DeleteContents();
        std::filesystem::remove(data);
        // Only the copy may remain; a file left behind by the copy would show here.
        EXPECT_EQ(OtherEntries({"copy"}), std::vector<std::string>{});
    }
}

TEST_F(DocumentTest, ChangeAfterACopyAsksAgain) {
    Open(dir.Write("data", Pattern(1000)));
    doc.SetByte(1, 0);
    // A successful copy clears the modified flag.
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("copy")));
    ui.m_answer = IDocUi::Answer::Cancel;
    // Opening another file afterwards asks nothing, so the Cancel answer is never used.
    EXPECT_EQ(doc.OpenDocumentFile(dir.Write("other", "abc")), CPyxwellDoc::OpenResult::Opened);
    EXPECT_TRUE(ui.m_questions.empty());

    // This change goes into the newly opened 3-byte file.
    doc.SetByte(1, 0);
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("copy")));
    doc.SetByte(2, 0);
    // The change after the copy sets the modified flag again, so the next open asks and Cancel
    // stops it.
    EXPECT_EQ(doc.OpenDocumentFile(dir.File("data")), CPyxwellDoc::OpenResult::Cancelled);
    EXPECT_EQ(ui.m_questions.size(), 1u);
}

// Writing the copy over the data file would destroy what it is copied from.
TEST_F(DocumentTest, CopyOntoTheDataFileIsASharingViolation) {
    const auto original = Pattern(200000);
    const std::string data = dir.Write("data", original);
    const std::string hard = dir.File("hard");
    const std::string soft = dir.File("soft");
    // A hard link gives a second name for the data file's inode.
    ASSERT_EQ(::link(data.c_str(), hard.c_str()), 0);
    // A symlink gives a third.
    ASSERT_EQ(::symlink(data.c_str(), soft.c_str()), 0);
    Open(data);
    doc.SetByte(3, 0);
    const PageSnapshot before = Snapshot();

    // Four names for one file: direct, hard link, symlink, and a path with a ./ component; each is
    // expected to be recognised as the data file.
    for (const std::string& target : {data, hard, soft, dir.Path() + "/./data"}) {
        SCOPED_TRACE(target);
        ui.m_errors.clear();
        ui.m_strSaveAsPath = target;
        EXPECT_FALSE(doc.OnFileSaveAs());
        ASSERT_EQ(ui.m_errors.size(), 1u);
        // The error names the target as it was entered, not the resolved file.
        EXPECT_EQ(ui.m_errors[0], "Freigabeverletzung beim Zugriff auf " + target + ".");
        EXPECT_TRUE(ReadAll(data) == original);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(Snapshot(), before);
        // A refused copy leaves no other file behind.
        EXPECT_EQ(OtherEntries({"data", "hard", "soft"}), std::vector<std::string>{});
    }
}

TEST_F(DocumentTest, CopyOntoAFileHeldElsewhereIsASharingViolation) {
    Open(dir.Write("data", Pattern(1000)));
    doc.SetByte(3, 0);
    const std::string target = dir.Write("held", "held");
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    // Another descriptor holds an exclusive flock on the target, so the document is expected to
    // find it busy.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ui.m_strSaveAsPath = target;
    EXPECT_FALSE(doc.OnFileSaveAs());
    ::close(fd);
    ASSERT_EQ(ui.m_errors.size(), 1u);
    EXPECT_EQ(ui.m_errors[0], "Freigabeverletzung beim Zugriff auf " + target + ".");
    // The held target keeps its four bytes.
    EXPECT_TRUE(ReadAll(target) == std::vector<unsigned char>({'h', 'e', 'l', 'd'}));
}

TEST_F(DocumentTest, CopyIntoAMissingFolderFails) {
    Open(dir.Write("data", Pattern(1000)));
    doc.SetByte(3, 0);
    const std::string target = dir.File("missing/copy");
    // Called directly, the failure comes out as a CFileError, not as a UI error message.
    EXPECT_THROW(doc.OnSaveDocument(target), CFileError);
    EXPECT_TRUE(doc.IsModified());
    // The folder is not created on the way.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// Sets a file size limit with SIGXFSZ ignored, so that writing past it fails with EFBIG
// instead of ending the process; the old limit and handler come back at the end.
class FileSizeLimit {
public:
    // Keeps the hard maximum, so only the soft limit changes and the destructor can restore the
    // old pair.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // std::signal returns the previous handler, kept for the destructor.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the handler, so no write past the limit can meet the default
    // SIGXFSZ action in between.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Filled by getrlimit in the constructor.
    rlimit m_old{};
    // Handler in force before the constructor, put back by the destructor.
    void (*m_handler)(int) = nullptr;
};

TEST_F(DocumentTest, CopyFailingPartWayKeepsTheOldTarget) {
    const auto original = Pattern(200000);
    Open(dir.Write("data", original));
    const std::string earlier = "earlier copy";
    const std::string target = dir.Write("copy", earlier);
    doc.SetByte(3, 0);
    // The second change lies past the 100000-byte limit, so the 200000-byte copy cannot be written
    // in full.
    ASSERT_TRUE(doc.MoveTo(150000, true));
    doc.SetByte(150010, 0);
    const PageSnapshot before = Snapshot();
    ui.m_strSaveAsPath = target;
    bool saved = true;
    {
        // Scoped so the limit and handler come back before the checks and before the later
        // successful copy.
        const FileSizeLimit limit(100000);
        saved = doc.OnFileSaveAs();
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui.m_errors.size(), 1u);
    // The write refused by the size limit is expected to be reported with the full-disk message.
    EXPECT_EQ(ui.m_errors[0],
              "Beim Zugriff auf " + target + " wurde ein voller Datenträger gemeldet.");
    // The earlier copy survives intact.
    EXPECT_EQ(ReadAll(target), std::vector<unsigned char>(earlier.begin(), earlier.end()));
    // No file other than data and copy is left behind.
    EXPECT_EQ(OtherEntries({"data", "copy"}), std::vector<std::string>{});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(doc.IsModified());

    // The changes still land at their positions in a copy that succeeds.
    ASSERT_TRUE(doc.OnSaveDocument(target));
    auto expected = original;
    expected[3] = 0;
    expected[150010] = 0;
    EXPECT_TRUE(ReadAll(target) == expected);
}

// --- The data file changed by others --------------------------------------------------------

std::string LengthNotice(const std::string& path, int64_t now, int64_t before) {
    // Expected notice for a length change, with both lengths in GroupedNumber's form, which the
    // document's text must match.
    return "Die Datei " + path + " wurde verändert.\nIhre Länge ist jetzt " + GroupedNumber(now) +
           " Byte (zuvor " + GroupedNumber(before) + " Byte).";
}
// Added to the length notice only when a recorded change lies at or past the new end.
const std::string CHANGES_LOST =
    "Änderungen hinter dem neuen Dateiende können nicht gespeichert werden.";
// Shown when a copy is refused because changes past the end would be lost.
const std::string COPY_REFUSED = "Die Kopie wurde nicht geschrieben, denn die Änderungen hinter "
                                 "dem Dateiende gingen dabei verloren.\nDie Änderungen bleiben "
                                 "erhalten.";

// Bytes appended after the open are paged to, counted and copied; the user is told once.
TEST_F(DocumentTest, GrownFileIsTakenInOnce) {
    const auto original = Pattern(1000);
    const std::string data = dir.Write("data", original);
    Open(data);
    doc.SetByte(10, 0xAB);
    const std::vector<unsigned char> appended(500, 0x5A);
    {
        // O_APPEND writes the 500 bytes after the current end, growing the file to 1500.
        const int fd = ::open(data.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_EQ(::write(fd, appended.data(), appended.size()), 500);
        ::close(fd);
    }
    // The first move after the growth notices the new length and tells the user once.
    ASSERT_TRUE(doc.MoveTo(POS_NEXT, true));
    EXPECT_EQ(ui.m_messages, std::vector<std::string>{LengthNotice(data, 1500, 1000)});
    EXPECT_EQ(frame.m_nShownLength, 1500);
    EXPECT_EQ(frame.m_nRangeLength, 1500);
    ASSERT_TRUE(doc.MoveTo(POS_LAST, true));
    // 1500 - 256 = 1244: last follows the new length.
    EXPECT_EQ(doc.m_nPageStart, 1500 - 256);
    EXPECT_EQ(doc.m_nPageBytes, 256u);
    EXPECT_FALSE(doc.CanMove(POS_NEXT));

    ui.m_strSaveAsPath = dir.File("copy");
    EXPECT_TRUE(doc.OnFileSaveAs());
    auto expected = original;
    expected[10] = 0xAB;
    expected.insert(expected.end(), appended.begin(), appended.end());
    EXPECT_TRUE(ReadAll(ui.m_strSaveAsPath) == expected);
    // The copy does not repeat the notice.
    EXPECT_EQ(ui.m_messages.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
}

// A file cut short: paging and the bars take the new length; a copy that would lose changes
// beyond the new end is not written and the changes stay; one that loses none is written.
TEST_F(DocumentTest, ShrunkFileNeverLosesAChangeSilently) {
    struct Case {
        const char* name;
        bool pageFirst; // a page is read before the copy is asked for
        std::vector<int64_t> changes;
        // Whether the copy is expected to be written.
        bool copied;
    };
    // 99999 is the last byte of the new 100000-byte length, so it still fits; 150000 lies past it.
    const Case cases[] = {
        {"change beyond the end, noticed at a page", true, {10, 150000}, false},
        {"change beyond the end, noticed at the copy", false, {10, 150000}, false},
        {"changes inside the new length", true, {10, 99999}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.m_messages.clear();
        ui.m_proposedNames.clear();
        const auto original = Pattern(200000);
        const std::string data = dir.Write(Fresh("data"), original);
        const std::string earlier = "earlier copy";
        const std::string target = dir.Write("copy", earlier);
        Open(data);
        for (const int64_t pos : c.changes) {
            ASSERT_TRUE(doc.MoveTo(pos, false));
            doc.SetByte(pos, 0);
        }
        // Cuts the file to half, after the changes have been recorded.
        ASSERT_EQ(::truncate(data.c_str(), 100000), 0);
        const bool lost = !c.copied;
        std::string notice = LengthNotice(data, 100000, 200000);
        // The lost-change sentence joins the notice only when a change lies past 100000.
        if (lost)
            notice += "\n" + CHANGES_LOST;
        if (c.pageFirst) {
            ASSERT_TRUE(doc.MoveTo(POS_LAST, true));
            // 100000 - 256 = 99744.
            EXPECT_EQ(doc.m_nPageStart, 100000 - 256);
            EXPECT_FALSE(doc.CanMove(POS_NEXT));
            EXPECT_EQ(frame.m_nShownLength, 100000);
            EXPECT_EQ(frame.m_nRangeLength, 100000);
            ASSERT_TRUE(doc.MoveTo(POS_FIRST, true));
            EXPECT_EQ(ui.m_messages, std::vector<std::string>{notice});
            ui.m_messages.clear();
            // Cleared, so the text expected at the copy holds only the refusal.
            notice.clear();
        }

        ui.m_strSaveAsPath = target;
        EXPECT_EQ(doc.OnFileSaveAs(), c.copied);
        // The changes are kept whether or not the copy was written.
        EXPECT_TRUE(doc.HasChanges());
        // Modified stays set only when the copy was refused.
        EXPECT_EQ(doc.IsModified(), lost);
        if (lost) {
            // Refused before the dialog, and also when the dialog is passed by.
            EXPECT_TRUE(ui.m_proposedNames.empty());
            EXPECT_EQ(ui.m_messages,
                      std::vector<std::string>{notice.empty() ? COPY_REFUSED
                                                              : notice + "\n" + COPY_REFUSED});
            EXPECT_FALSE(doc.OnSaveDocument(target));
            // The earlier target keeps its content after both refusals.
            EXPECT_EQ(ReadAll(target), std::vector<unsigned char>(earlier.begin(), earlier.end()));
        } else {
            EXPECT_TRUE(ui.m_messages.empty());
            // The copy has the new length, not the old one.
            auto expected = std::vector<unsigned char>(original.begin(), original.begin() + 100000);
            for (const int64_t pos : c.changes)
                expected[static_cast<size_t>(pos)] = 0;
            EXPECT_TRUE(ReadAll(target) == expected);
        }
        // Both reset, so the next case's Open meets no unsaved-changes question, which the Cancel
        // answer would refuse.
        doc.DeleteContents();
        doc.SetModifiedFlag(false);
    }
}

// The name leads elsewhere (renamed over, deleted): the document keeps showing and copying the
// file it holds, and says so once.
TEST_F(DocumentTest, ReplacedFileIsShownOnAsHeld) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "replaced");
        ui.m_messages.clear();
        const auto original = Pattern(1000);
        const std::string data = dir.Write(Fresh("data"), original);
        Open(data);
        doc.SetByte(5, 0);
        // The name is removed while the document still has the file open.
        if (deleted)
            ASSERT_EQ(::unlink(data.c_str()), 0);
        else
            ASSERT_EQ(::rename(dir.Write("other", "new").c_str(), data.c_str()), 0);
        // Two moves, so the check can see the notice is given once, not on every move.
        ASSERT_TRUE(doc.MoveTo(300, true));
        ASSERT_TRUE(doc.MoveTo(POS_FIRST, true));
        EXPECT_EQ(ui.m_messages,
                  std::vector<std::string>{"Die Datei " + data +
                                           " wurde umbenannt, ersetzt oder gelöscht.\nAngezeigt "
                                           "und gespeichert wird weiter die geöffnete Datei."});
        // Still the old content, not the 3-byte replacement.
        EXPECT_EQ(doc.m_abPage[1], original[1]);
        EXPECT_EQ(frame.m_nShownLength, 1000);
        ASSERT_TRUE(doc.OnSaveDocument(dir.File("copy")));
        auto expected = original;
        expected[5] = 0;
        EXPECT_TRUE(ReadAll(dir.File("copy")) == expected);
        // The copy does not repeat the notice.
        EXPECT_EQ(ui.m_messages.size(), 1u);
        doc.DeleteContents();
    }
}

// --- Sparse files, progress and cancelling ------------------------------------------------

// A sparse file is copied with its holes: the copy takes about the room of its data, and it
// is equal byte for byte, changes in data and in holes included.
TEST_F(DocumentTest, CopyOfASparseFileKeepsItsHoles) {
    const int64_t length = GIB;
    // 300 << 20 is 300 MiB; three 4096-byte data blocks sit at the start, in the middle and at the
    // end.
    const std::vector<int64_t> blocks = {0, 300 << 20, length - 4096};
    const std::string data = dir.Sparse("data", length);
    {
        const int fd = ::open(data.c_str(), O_WRONLY | O_CLOEXEC);
        const auto block = Pattern(4096);
        for (const int64_t at : blocks)
            ASSERT_EQ(::pwrite(fd, block.data(), block.size(), at), 4096);
        ::close(fd);
    }
    Open(data);
    // 10 and length - 1 fall in data blocks, 300 << 20 on the first byte of the middle block, and
    // 700 << 20 in a hole.
    const std::vector<int64_t> changes = {10, 300 << 20, 700 << 20, length - 1};
    for (const int64_t pos : changes) {
        ASSERT_TRUE(doc.MoveTo(pos, false));
        doc.SetByte(pos, 0xEE);
    }
    const std::string target = dir.File("copy");
    ui.m_strSaveAsPath = target;
    ASSERT_TRUE(doc.OnFileSaveAs());
    EXPECT_FALSE(doc.IsModified());
    // One progress text, naming the target.
    EXPECT_EQ(ui.m_progressTexts,
              std::vector<std::string>{"Die Kopie wird nach " + target + " geschrieben ..."});
    // Progress counts the full logical length, holes included.
    EXPECT_EQ(ui.m_nProgressTotal, length);
    EXPECT_EQ(ui.m_nProgressDone, length);

    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, length);
    // st_blocks counts 512-byte units; under 4 MiB allocated for a 1 GiB file means the holes were
    // not written out.
    EXPECT_LT(st.st_blocks * 512, 4 << 20);
    // Byte for byte without reading a gibibyte of zeros: outside its data stretches the copy
    // reads as zeros, and so does the expected file outside the blocks and the changes.
    const auto block = Pattern(4096);
    // Expected byte at pos: a change wins, then a data block's pattern byte, else 0.
    const auto expectedAt = [&](int64_t pos) -> unsigned char {
        if (std::find(changes.begin(), changes.end(), pos) != changes.end())
            return 0xEE;
        for (const int64_t at : blocks)
            if (pos >= at && pos < at + 4096)
                return block[static_cast<size_t>(pos - at)];
        return 0;
    };
    const int out = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::pair<int64_t, int64_t>> ranges;
    // SEEK_DATA finds the next data at or after at, and SEEK_HOLE finds its end; past the last
    // data lseek returns -1, which ends the loop.
    for (off_t at = ::lseek(out, 0, SEEK_DATA); at >= 0 && at < length;
         at = ::lseek(out, ::lseek(out, at, SEEK_HOLE), SEEK_DATA))
        ranges.emplace_back(at, ::lseek(out, at, SEEK_HOLE));
    // Blocks and changes are checked as ranges of their own, so data the copy turned into a hole
    // is still caught.
    for (const int64_t at : blocks)
        ranges.emplace_back(at, at + 4096);
    for (const int64_t pos : changes)
        ranges.emplace_back(pos, pos + 1);
    for (const auto& [from, to] : ranges) {
        // Bounds each read; a data stretch of 4 MiB or more would itself mean holes were filled.
        ASSERT_LT(to - from, 4 << 20);
        std::vector<unsigned char> got(static_cast<size_t>(to - from));
        ASSERT_EQ(::pread(out, got.data(), got.size(), from), static_cast<ssize_t>(got.size()));
        for (int64_t pos = from; pos < to; ++pos)
            ASSERT_EQ(got[static_cast<size_t>(pos - from)], expectedAt(pos)) << "at " << pos;
    }
    ::close(out);
}

// Cancelled, or with the data file changing its length while it is copied: the old target
// stays as it was, no temporary file is left, the changes and the changed flag stay.
TEST_F(DocumentTest, CopyThatDoesNotFinishLeavesTheOldTarget) {
    struct Case {
        const char* name;
        // Runs from the UI's before-copy hook, with the copy's progress object.
        std::function<void(const std::string& data, CCopyProgress&)> act;
        std::string message; // %1: the data file
    };
    // Expected for any change to the data file while the copy runs.
    const std::string changedText = "Die Datei %1 wurde während des Speicherns verändert.\nDie "
                                    "Kopie wurde nicht geschrieben; die Änderungen bleiben "
                                    "erhalten.";
    const Case cases[] = {
        {"cancelled", [](const std::string&, CCopyProgress& progress) { progress.Cancel(); }, ""},
        {"shrunk while copying",
         [](const std::string& data, CCopyProgress&) {
             // 200000 shrinks to 50000 while the copy runs.
             ASSERT_EQ(::truncate(data.c_str(), 50000), 0);
         },
         changedText},
        {"grown while copying",
         [](const std::string& data, CCopyProgress&) {
             // 200000 grows to 300000 while the copy runs.
             ASSERT_EQ(::truncate(data.c_str(), 300000), 0);
         },
         changedText},
        // The copy would hold the old first byte and the new last one.
        {"rewritten in place while copying",
         [](const std::string& data, CCopyProgress&) {
             // The length does not change in this case; the two writes follow
             // WaitForALaterChangeTime.
             WaitForALaterChangeTime(data);
             const int fd = ::open(data.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             const unsigned char byte = 0xAA;
             ASSERT_EQ(::pwrite(fd, &byte, 1, 0), 1);
             ASSERT_EQ(::pwrite(fd, &byte, 1, 199999), 1);
             ::close(fd);
         },
         changedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.m_messages.clear();
        const std::string data = dir.Write(Fresh("data"), Pattern(200000));
        const std::string earlier = "earlier copy";
        const std::string target = dir.Write("copy", earlier);
        Open(data);
        doc.SetByte(3, 0);
        ui.m_strSaveAsPath = target;
        // Installs the case's action to run before the copy goes on.
        ui.m_fnBeforeCopy = [&](CCopyProgress& progress) { c.act(data, progress); };
        EXPECT_FALSE(doc.OnFileSaveAs());
        EXPECT_EQ(ReadAll(target), std::vector<unsigned char>(earlier.begin(), earlier.end()));
        EXPECT_TRUE(doc.IsModified());
        // None of these counts as an error: cancelling is silent, and a change to the data file
        // comes as a message.
        EXPECT_TRUE(ui.m_errors.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(ui.m_messages.empty());
        } else {
            ASSERT_EQ(ui.m_messages.size(), 1u);
            // Puts the data path in place of %1.
            const size_t at = c.message.find("%1");
            const std::string text = c.message.substr(0, at) + data + c.message.substr(at + 2);
            // After what a change of the length told, where there was one.
            const std::string& told = ui.m_messages[0];
            EXPECT_TRUE(told == text || told.ends_with("\n" + text)) << told;
        }
        // Every data file made by Fresh so far stays, plus the copy; anything else would be a
        // leftover.
        std::vector<std::string> keep = {"copy"};
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with("data"))
                keep.push_back(entry.path().filename().string());
        EXPECT_EQ(OtherEntries(keep), std::vector<std::string>{});
        // Cleared before c and data, which the hook captures by reference, go out of scope.
        ui.m_fnBeforeCopy = nullptr;
        doc.DeleteContents();
        doc.SetModifiedFlag(false);
    }
}

// A change made while the copy runs is not in it: the document stays changed.
TEST_F(DocumentTest, ChangeDuringTheCopyKeepsTheDocumentChanged) {
    Open(dir.Write("data", Pattern(1000)));
    doc.SetByte(3, 0);
    ui.m_strSaveAsPath = dir.File("copy");
    // The hook changes byte 4 after the copy has begun, so the copy is expected to hold only the
    // change at 3.
    ui.m_fnBeforeCopy = [this](CCopyProgress&) { doc.SetByte(4, 0); };
    EXPECT_TRUE(doc.OnFileSaveAs());
    // A change made during the copy keeps the document modified, although the copy succeeded.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(ui.m_strSaveAsPath)[4], Pattern(1000)[4]);
    EXPECT_EQ(ReadAll(ui.m_strSaveAsPath)[3], 0);
    ui.m_fnBeforeCopy = nullptr;
}

// --- Opening -------------------------------------------------------------------------------

TEST_F(DocumentTest, OpenShowsTheFile) {
    const std::string path = dir.Write("data", Pattern(1000));
    Open(path);
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_EQ(doc.m_nFileLength, 1000);
    EXPECT_EQ(doc.GetPathName(), path);
    // The title is the file name without its folder.
    EXPECT_EQ(doc.GetTitle(), "data");
    EXPECT_EQ(frame.m_nRangeFirst, 0);
    EXPECT_EQ(frame.m_nRangeLength, 1000);
    EXPECT_EQ(frame.m_nShownLength, 1000);
    EXPECT_EQ(frame.m_nMarkCount, 0);
    // One initial update per open.
    EXPECT_EQ(view.m_nInitialUpdates, 1);
    EXPECT_EQ(doc.m_nPageBytes, 256u);
    EXPECT_TRUE(frame.m_bSliderEnabled);
    EXPECT_TRUE(ui.m_messages.empty());
}

// At start-up the file is opened before the main window exists; the window, once there,
// still shows the file's range and length.
TEST_F(DocumentTest, MainWindowArrivingAfterTheOpenShowsTheFile) {
    // No frame exists during the open, as at start-up.
    doc.SetFrame(nullptr);
    ASSERT_TRUE(doc.OnOpenDocument(dir.Write("data", Pattern(1000))));
    // The frame received no range while it was detached.
    EXPECT_EQ(frame.m_nRangeLength, -1);
    // Attaching the frame is expected to pass range, length, position and mark count at once.
    doc.SetFrame(&frame);
    EXPECT_EQ(frame.m_nRangeLength, 1000);
    EXPECT_EQ(frame.m_nShownLength, 1000);
    EXPECT_EQ(frame.m_nPosition, 0);
    EXPECT_EQ(frame.m_nMarkCount, 0);
}

// Holds a UNIX socket bound to a path for the life of the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr is zeroed and at most size - 1 bytes are copied, so sun_path stays NUL-terminated;
        // a longer path is cut short.
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    }
    ~BoundSocket() { ::close(m_fd); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int m_fd;
};

TEST_F(DocumentTest, FilesThatCannotBeShownGiveOpenError) {
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.File("sock");
    const BoundSocket socket(socketPath);
    const std::string held = dir.Write("held", "held");
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    // Held with an exclusive flock, so the document's own lock attempt fails.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // A directory, a FIFO, a socket, a character device, a missing name and a locked file: none of
    // them can be shown.
    for (const std::string& path :
         {dir.Path(), fifo, socketPath, std::string("/dev/null"), dir.File("missing"), held}) {
        SCOPED_TRACE(path);
        // A good file is opened first, so each failure has to replace a real document.
        Open(dir.Write(Fresh("good"), Pattern(100)));
        ui.m_messages.clear();
        view.m_nInitialUpdates = 0;
        // The open still reports Opened; the failure shows only as the message and the empty
        // document.
        EXPECT_EQ(doc.OpenDocumentFile(path), CPyxwellDoc::OpenResult::Opened);
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{OPEN_ERROR});
        EXPECT_FALSE(doc.IsOpen());
        EXPECT_EQ(doc.m_nFileLength, 0);
        EXPECT_EQ(doc.m_nPageBytes, 0u);
        // The path name is kept even though nothing is open.
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_EQ(frame.m_nRangeLength, 0);
        EXPECT_EQ(frame.m_nShownLength, 0);
        EXPECT_FALSE(frame.m_bSliderEnabled);
        // The views are updated once for the empty document.
        EXPECT_EQ(view.m_nInitialUpdates, 1);
        EXPECT_FALSE(doc.CanMove(POS_LAST));
    }
    ::close(holder);
}

TEST_F(DocumentTest, FileHeldByUsCannotBeOpenedElsewhere) {
    const std::string path = dir.Write("data", Pattern(100));
    Open(path);
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The document holds an exclusive flock on its open file, so a non-blocking lock from
    // elsewhere fails.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    // DeleteContents releases the lock.
    doc.DeleteContents();
    EXPECT_FALSE(doc.IsOpen());
    const int again = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
}

TEST_F(DocumentTest, FailedNameOpensOnceTheCauseIsGone) {
    const std::string path = dir.Write("data", Pattern(100));
    const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Opened is returned although the file stays unopened.
    EXPECT_EQ(doc.OpenDocumentFile(path), CPyxwellDoc::OpenResult::Opened);
    EXPECT_FALSE(doc.IsOpen());
    ::close(holder);
    // The same name is tried again, not taken as already open.
    EXPECT_EQ(doc.OpenDocumentFile(path), CPyxwellDoc::OpenResult::Opened);
    EXPECT_TRUE(doc.IsOpen());
    // Only the first attempt gave a message.
    EXPECT_EQ(ui.m_messages.size(), 1u);
}

TEST_F(DocumentTest, OpenFileAgainThroughAnyNameOnlyActivates) {
    const std::string path = dir.Write("data", Pattern(1000));
    const std::string hard = dir.File("hard");
    const std::string soft = dir.File("soft");
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    // A relative symlink target, resolved within the temporary folder.
    ASSERT_EQ(::symlink("data", soft.c_str()), 0);
    Open(path);
    ASSERT_TRUE(doc.MoveTo(500, true));
    // With a change pending and the answer No, any question asked would discard the changes, so a
    // question would show in the checks below.
    doc.SetByte(501, 0);
    ui.m_answer = IDocUi::Answer::No;
    view.m_nInitialUpdates = 0;

    // A double slash is one more spelling of the same path.
    for (const std::string& name : {path, hard, soft, dir.Path() + "//data"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(doc.OpenDocumentFile(name), CPyxwellDoc::OpenResult::AlreadyOpen);
    }
    EXPECT_TRUE(ui.m_questions.empty());
    // No reload: the views got no update and the page stayed at 500.
    EXPECT_EQ(view.m_nInitialUpdates, 0);
    EXPECT_EQ(doc.m_nPageStart, 500);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
}

TEST_F(DocumentTest, RelativeNameIsKeptAsAFullPath) {
    const std::string path = dir.Write("data", Pattern(10));
    const auto cwd = std::filesystem::current_path();
    // Opens by a relative name from inside the temporary folder.
    std::filesystem::current_path(dir.Path());
    doc.OpenDocumentFile("data");
    // The stored path must be absolute to stay right once the working directory is back.
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), "data");
}

// --- Unsaved changes and closing -----------------------------------------------------------

struct SaveModifiedCase {
    const char* name;
    bool modified;
    IDocUi::Answer answer;
    // Whether the fake save dialog returns the copy path.
    bool saveDialogOk;
    // Expected SaveModified result.
    bool result;
    // Whether the question is expected.
    bool asked;
    // Whether a copy file is expected.
    bool copied;
};

// Yes writes a copy through the save dialog. A cancelled dialog makes SaveModified return false,
// as Cancel does. No returns true without a copy and leaves the document modified.
const SaveModifiedCase SAVE_MODIFIED_CASES[] = {
    {"not modified", false, IDocUi::Answer::Cancel, true, true, false, false},
    {"yes, copy written", true, IDocUi::Answer::Yes, true, true, true, true},
    {"yes, save dialog cancelled", true, IDocUi::Answer::Yes, false, false, true, false},
    {"no", true, IDocUi::Answer::No, true, true, true, false},
    {"cancel", true, IDocUi::Answer::Cancel, true, false, true, false},
};

TEST_F(DocumentTest, SaveModifiedTable) {
    for (const SaveModifiedCase& c : SAVE_MODIFIED_CASES) {
        SCOPED_TRACE(c.name);
        const std::string data = dir.Write(Fresh("data"), Pattern(1000));
        // Removes any copy from an earlier row, so exists() reflects this row only.
        std::filesystem::remove(dir.File("copy"));
        // Cleared so Open meets no question under the previous row's answer.
        doc.SetModifiedFlag(false);
        Open(data);
        if (c.modified)
            doc.SetByte(7, 0x77);
        // A fresh fake UI drops the questions and paths recorded by earlier rows.
        ui = CFakeUi{};
        ui.m_answer = c.answer;
        ui.m_strSaveAsPath = c.saveDialogOk ? dir.File("copy") : "";

        EXPECT_EQ(doc.SaveModified(), c.result);
        EXPECT_EQ(ui.m_questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(ui.m_questions[0], SAVE_QUESTION);
        }
        EXPECT_EQ(std::filesystem::exists(dir.File("copy")), c.copied);
        if (c.copied) {
            EXPECT_EQ(ReadAll(dir.File("copy"))[7], 0x77);
        }
        EXPECT_EQ(doc.IsModified(), c.modified && !c.copied);
    }
}

TEST_F(DocumentTest, OpeningAnotherFileAsksFirst) {
    const std::string data = dir.Write("data", Pattern(1000));
    const std::string other = dir.Write("other", Pattern(50));
    Open(data);
    doc.SetByte(7, 0x77);

    ui.m_answer = IDocUi::Answer::Cancel;
    // Cancel keeps the old document, changes included.
    EXPECT_EQ(doc.OpenDocumentFile(other), CPyxwellDoc::OpenResult::Cancelled);
    EXPECT_EQ(doc.GetPathName(), data);
    EXPECT_EQ(doc.m_nFileLength, 1000);
    EXPECT_TRUE(doc.HasChanges());

    ui.m_answer = IDocUi::Answer::No;
    // No drops the changes and opens the other file.
    EXPECT_EQ(doc.OpenDocumentFile(other), CPyxwellDoc::OpenResult::Opened);
    EXPECT_EQ(doc.GetPathName(), other);
    EXPECT_EQ(doc.m_nFileLength, 50);
    EXPECT_FALSE(doc.HasChanges());
    EXPECT_FALSE(doc.IsModified());
    // One question for each attempt.
    EXPECT_EQ(ui.m_questions.size(), 2u);
}

TEST_F(DocumentTest, ClosingIsRefusedOnlyWhileTheSearchRuns) {
    Open(dir.Write("data", Pattern(100)));
    doc.SetByte(1, 0);
    frame.m_bSearchBusy = true;
    // Refused while the frame reports a search in progress.
    EXPECT_FALSE(doc.CanCloseFrame());
    frame.m_bSearchBusy = false;
    // Closing asks nothing, even with a change pending.
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_TRUE(ui.m_questions.empty());
}

TEST_F(DocumentTest, DeleteContentsEmptiesTheDocument) {
    Open(dir.Write("data", Pattern(1000)));
    doc.SetByte(1, 0);
    // Resets the document and the frame to the no-file state; the change list goes too.
    doc.DeleteContents();
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_FALSE(doc.HasChanges());
    EXPECT_EQ(doc.m_nFileLength, 0);
    EXPECT_EQ(doc.m_nPageStart, 0);
    EXPECT_EQ(doc.m_nPageBytes, 0u);
    EXPECT_EQ(frame.m_nRangeLength, 0);
    EXPECT_EQ(frame.m_nPosition, 0);
    EXPECT_EQ(frame.m_nShownLength, 0);
    EXPECT_EQ(frame.m_nMarkCount, 0);
    EXPECT_FALSE(frame.m_bSliderEnabled);
}

} // namespace
