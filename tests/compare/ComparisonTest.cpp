/*
 * Tests CComparison against a real document with a fake frame, view and UI, without a window. The
 * fixture's Compare drives it as the window does: Start launches a background task, the test may
 * act while it runs, and Finish applies the outcome once the task has ended. The cases check the
 * marks and message of each result, the per-page difference flags and ranges, the other file's
 * bytes and End. They also check refusals that must leave an earlier comparison as it was, and how
 * a compared file that changes afterwards is reported.
 */
#include "compare/CComparison.h"
#include "doc/Hints.h"
#include "tests/support/CFakeDocFrame.h"
#include "tests/support/CFakeDocView.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The counting pattern with the bytes at `positions` inverted.
std::vector<unsigned char> Flipped(size_t length, const std::vector<size_t>& positions) {
    std::vector<unsigned char> bytes = Pattern(length);
    // XOR with 0xFF makes each listed byte differ from the pattern whatever its value.
    for (const size_t pos : positions)
        bytes[pos] ^= 0xFF;
    return bytes;
}

// A document on a file of the counting pattern, with a view of 16 bytes per page, and a
// comparison of it.
class ComparisonTest : public ::testing::Test {
protected:
    ComparisonTest() {
        m_doc.SetUi(&m_ui);
        m_doc.SetFrame(&m_frame);
        m_view.m_pLoadDoc = &m_doc;
    }

    void Open(size_t length) {
        m_strA = m_dir.Write("a.bin", Pattern(length));
        ASSERT_EQ(m_doc.OpenDocumentFile(m_strA), CPyxwellDoc::OpenResult::Opened);
    }
    // Compares as the window does: starts the task, lets `during` act while it may run, and
    // finishes once the task has ended.
    static bool Compare(CComparison& comparison, const std::string& path, bool bReplace,
                        const std::function<void()>& during = {}) {
        // When Start refuses, for a missing file for instance, the result is whether an earlier
        // comparison is still active. The refusal cases below expect true for that reason.
        if (!comparison.Start(path, bReplace))
            return comparison.IsActive();
        // Runs while the task may still be working, to stop it or to change a file under it.
        if (during)
            during();
        WaitUntilFinished(comparison);
        // Called only after the task has ended; the cases expect true whenever a comparison is
        // active afterwards.
        return comparison.Finish();
    }
    bool Compare(const std::string& path, bool bReplace, const std::function<void()>& during = {}) {
        return Compare(m_comparison, path, bReplace, during);
    }
    static void WaitUntilFinished(const CComparison& comparison) {
        // Polls every millisecond until the task reports that it has finished.
        while (!comparison.Task().Finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Which bytes of the page (with the look-ahead) are flagged as differing.
    std::vector<int> Flagged() const {
        std::vector<int> flagged;
        // Indices are relative to the page start and include the look-ahead bytes after the page.
        for (int i = 0; i < static_cast<int>(m_doc.m_nPageBytes + m_doc.m_nExtraBytes); ++i)
            if (m_doc.IsByteDifferent(i))
                flagged.push_back(i);
        return flagged;
    }

    TempDir m_dir;
    CFakeUi m_ui;
    CFakeDocFrame m_frame;
    CPyxwellDoc m_doc;
    CFakeDocView m_view{m_doc};
    // The third argument caps the number of runs: the comparison built below with 2 refuses a file
    // with three runs.
    CComparison m_comparison{m_doc, m_ui, 1000};
    std::string m_strA;
};

TEST_F(ComparisonTest, MarksEveryRunAndFlagsTheDifferingBytesOfEachPage) {
    Open(100);
    // Positions 5, 6 and 7 form one run and 50 another, so 4 bytes differ in 2 runs. Added to
    // marks 1 and 99, the first byte of each run gives 1, 5, 50 and 99.
    const std::vector<unsigned char> other = Flipped(100, {5, 6, 7, 50});
    const std::string pathB = m_dir.Write("b.bin", other);
    m_doc.SetMark(1, true);
    m_doc.SetMark(99, true);
    int changed = 0;
    m_comparison.SetChangedHandler([&changed] { ++changed; });

    ASSERT_TRUE(Compare(pathB, false));
    EXPECT_TRUE(m_comparison.IsActive());
    EXPECT_EQ(m_comparison.OtherPath(), pathB);
    // The handler fires once when the result is applied and once more on End.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{1, 5, 50, 99}));
    EXPECT_EQ(m_frame.m_nMarkCount, 4);
    EXPECT_EQ(m_ui.m_messages, (std::vector<std::string>{
                                   "4 Byte in 2 Abschnitten sind verschieden.\nJeder Abschnitt "
                                   "ist an seinem ersten Byte markiert."}));
    // The page went to the first run, and the view was told.
    EXPECT_EQ(m_doc.m_nPageStart, 5);
    EXPECT_EQ(m_view.m_hints.back(), HINT_PAGE_LOADED);
    // The look-ahead too: position 50 is its 45th byte.
    EXPECT_EQ(Flagged(), (std::vector<int>{0, 1, 2, 45}));
    // The stretches that the overview strip shows, neighbours joined.
    const auto ranges = m_comparison.DifferenceRanges();
    ASSERT_EQ(ranges.size(), 2U);
    EXPECT_EQ(std::pair(ranges[0].nStart, ranges[0].nLength), (std::pair<int64_t, int64_t>(5, 3)));
    EXPECT_EQ(std::pair(ranges[1].nStart, ranges[1].nLength), (std::pair<int64_t, int64_t>(50, 1)));

    ASSERT_TRUE(m_doc.MoveToPosition(48, true));
    // With the page starting at 48, position 50 is index 2.
    EXPECT_EQ(Flagged(), (std::vector<int>{2}));
    // A typed byte differs or not by its new value.
    m_doc.SetByte(50, other[50]);
    // Position 50 got the other file's byte just above and stops differing, while 49 set to 0
    // starts differing, at index 1.
    m_doc.SetByte(49, 0);
    EXPECT_EQ(Flagged(), (std::vector<int>{1}));

    EXPECT_EQ(m_comparison.OtherByte(50), other[50]);
    EXPECT_EQ(m_comparison.OtherByte(99), other[99]);
    // Position 100 is past the other file's end.
    EXPECT_EQ(m_comparison.OtherByte(100), std::nullopt);

    m_comparison.End();
    EXPECT_FALSE(m_comparison.IsActive());
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(Flagged().empty());
    EXPECT_TRUE(m_comparison.DifferenceRanges().empty());
    EXPECT_EQ(m_view.m_hints.back(), HINT_MARKS_CHANGED);
    EXPECT_EQ(m_comparison.OtherByte(50), std::nullopt);
    ASSERT_TRUE(m_doc.MoveToPosition(0, true));
    EXPECT_TRUE(Flagged().empty());
    // The marks stay; neither file was written.
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{1, 5, 50, 99}));
    EXPECT_EQ(ReadAll(m_strA), Pattern(100));
    EXPECT_EQ(ReadAll(pathB), other);
}

struct SResultCase {
    const char* name;
    size_t lengthB;
    std::vector<size_t> flipped;                // in the other file
    std::vector<std::pair<int64_t, int>> typed; // unsaved changes of the open file
    bool bReplace;
    const char* message;
    std::vector<int64_t> marks; // before: 3 and 90
};

TEST_F(ComparisonTest, TellsTheResultAndSetsTheMarksAsAsked) {
    const char* const withChanges =
        "\nVerglichen wurde die geöffnete Datei mit ihren ungespeicherten Änderungen.";
    // Replace mode drops marks 3 and 90 whenever a run is found and keeps them when none is, while
    // adding keeps them beside the new marks. In "equal with the changes" the typed value is the
    // flipped byte, so the unsaved change makes both files equal. Differing lengths are told after
    // the result for the common part.
    const SResultCase cases[] = {
        {"equal", 100, {}, {}, true, "Die Dateien sind gleich.", {3, 90}},
        {"equal with the changes",
         100,
         {7},
         {{7, 7 ^ 0xFF}},
         true,
         "Die Dateien sind gleich.",
         {3, 90}},
        {"one byte", 100, {60}, {}, true, "1 Byte ist verschieden.\nEs ist markiert.", {60}},
        {"one run, added",
         100,
         {60, 61, 62},
         {},
         false,
         "3 Byte in einem Abschnitt sind verschieden.\nDer Abschnitt ist an seinem ersten Byte "
         "markiert.",
         {3, 60, 90}},
        {"a change that differs",
         100,
         {},
         {{20, 0}, {21, 0}},
         true,
         "2 Byte in einem Abschnitt sind verschieden.\nDer Abschnitt ist an seinem ersten Byte "
         "markiert.",
         {20}},
        {"the other file longer",
         120,
         {},
         {},
         true,
         "Bis zum Ende der kürzeren Datei sind die Dateien gleich.\nDie Längen sind verschieden: "
         "die geöffnete Datei hat 100 Byte, die Vergleichsdatei 120 Byte.",
         {3, 90}},
        {"the other file shorter and different",
         80,
         {0, 2},
         {},
         true,
         "2 Byte in 2 Abschnitten sind verschieden.\nJeder Abschnitt ist an seinem ersten Byte "
         "markiert.\nDie Längen sind verschieden: die geöffnete Datei hat 100 Byte, die "
         "Vergleichsdatei 80 Byte.",
         {0, 2}},
    };
    for (const SResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(100);
        m_doc.SetMark(3, true);
        m_doc.SetMark(90, true);
        for (const auto& [pos, value] : c.typed)
            m_doc.SetByte(pos, value);
        m_ui.m_messages.clear();
        m_ui.m_infos.clear();
        const std::string pathB = m_dir.Write("b.bin", Flipped(c.lengthB, c.flipped));
        EXPECT_TRUE(Compare(pathB, c.bReplace));
        // The note on unsaved changes is added only in cases with typed bytes.
        const std::string expected = std::string(c.message) + (c.typed.empty() ? "" : withChanges);
        EXPECT_EQ(m_ui.m_messages, std::vector<std::string>{expected});
        // A result, not a warning.
        EXPECT_EQ(m_ui.m_infos, std::vector<std::string>{expected});
        EXPECT_EQ(m_doc.GetMarks(), c.marks);
        // Another file next time: the comparison ends with this one.
        m_doc.SetModifiedFlag(false);
        // With the modified flag cleared just above, the empty file opens, and opening it ends the
        // comparison.
        ASSERT_EQ(m_doc.OpenDocumentFile(m_dir.Write("leer.bin", "")),
                  CPyxwellDoc::OpenResult::Opened);
        EXPECT_FALSE(m_comparison.IsActive());
    }
}

TEST_F(ComparisonTest, AStoppedComparisonOrOneThatCannotHoldChangesNothing) {
    Open(100);
    m_doc.SetMark(3, true);
    const std::string pathB = m_dir.Write("b.bin", Flipped(100, {1, 3, 5}));
    const std::string pathC = m_dir.Write("c.bin", Flipped(100, {10}));
    // Added to mark 3, c.bin's single difference at 10 gives marks 3 and 10, the state that each
    // later step must leave.
    ASSERT_TRUE(Compare(pathC, false));
    const std::vector<int64_t> marks = m_doc.GetMarks();
    ASSERT_EQ(marks, (std::vector<int64_t>{3, 10}));
    const std::vector<int> flagged = Flagged();
    m_ui.m_messages.clear();

    // Each leaves the comparison with c.bin as it was.
    const auto unchanged = [&] {
        EXPECT_TRUE(m_comparison.IsActive());
        EXPECT_EQ(m_comparison.OtherPath(), pathC);
        EXPECT_EQ(m_doc.GetMarks(), marks);
        EXPECT_EQ(Flagged(), flagged);
    };
    // A stop while the task runs discards its result without a message.
    EXPECT_TRUE(Compare(pathB, true, [&] { m_comparison.Stop(); }));
    unchanged();
    EXPECT_TRUE(m_ui.m_messages.empty());

    // The other file shrinks as the comparison begins.
    EXPECT_TRUE(Compare(pathB, true, [&] { ASSERT_EQ(::truncate(pathB.c_str(), 50), 0); }));
    // The shrink is reported as a change during the comparison, and nothing is applied.
    unchanged();
    EXPECT_EQ(m_ui.m_messages,
              (std::vector<std::string>{"Die Datei " + pathB +
                                        " wurde während des Vergleichs verändert.\nEs wurde nichts "
                                        "geändert."}));
    m_ui.m_messages.clear();

    // Built with a cap of 2, this comparison refuses d.bin, whose positions 1, 3 and 5 are three
    // separate runs, so nothing is marked.
    CComparison limited(m_doc, m_ui, 2);
    EXPECT_FALSE(Compare(limited, m_dir.Write("d.bin", Flipped(100, {1, 3, 5})), true));
    unchanged();
    EXPECT_EQ(m_ui.m_messages,
              (std::vector<std::string>{"Die Dateien unterscheiden sich in 3 Abschnitten (3 "
                                        "Byte): zu viele, um jeden zu markieren.\nEs wurde "
                                        "nichts geändert."}));

    // A missing file and a directory are each refused with an error, and the comparison with c.bin
    // goes on.
    EXPECT_TRUE(Compare(m_dir.File("fehlt.bin"), true));
    EXPECT_TRUE(Compare(m_dir.Path(), true));
    unchanged();
    ASSERT_EQ(m_ui.m_errors.size(), 2U);
    EXPECT_EQ(m_ui.m_errors[0], m_dir.File("fehlt.bin") + " wurde nicht gefunden.");
    EXPECT_EQ(m_ui.m_errors[1], "Zugriff auf " + m_dir.Path() + " wurde verweigert.");
    m_ui.m_messages.clear();

    // Either file rewritten in place, at its length, while it is compared: the runs found would
    // hold for neither state.
    for (const std::string& path : {pathB, m_strA}) {
        SCOPED_TRACE(path);
        // The write at offset 0 keeps each file's length, so only the later change time can reveal
        // it.
        const auto write = [&path] {
            WaitForALaterChangeTime(path);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const unsigned char byte = 0xAA;
            ASSERT_EQ(::pwrite(fd, &byte, 1, 0), 1);
            ::close(fd);
        };
        EXPECT_TRUE(Compare(pathB, true, write));
        unchanged();
        // The open file is named by the document's path name.
        EXPECT_EQ(
            m_ui.m_messages,
            (std::vector<std::string>{"Die Datei " + (path == pathB ? pathB : m_doc.GetPathName()) +
                                      " wurde während des Vergleichs verändert.\nEs wurde "
                                      "nichts geändert."}));
        m_ui.m_messages.clear();
    }

    // "Abbrechen" as the last block was done: the user saw the cancel taken.
    EXPECT_TRUE(Compare(pathB, true, [&] {
        // The task has ended but Finish has not yet run, and the stop still discards the result.
        WaitUntilFinished(m_comparison);
        m_comparison.Stop();
    }));
    unchanged();
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(ComparisonTest, AComparedFileThatChangesIsToldAndShownAsItIsNow) {
    Open(100);
    const std::string pathB = m_dir.Write("b.bin", Pattern(100));
    ASSERT_TRUE(Compare(pathB, true));
    m_ui.m_messages.clear();
    // Moving the page checks the compared file; while it is unchanged, nothing is told.
    ASSERT_TRUE(m_doc.MoveToPosition(16, true));
    EXPECT_TRUE(m_ui.m_messages.empty());

    // Rewritten in place: the same length, a new time of change.
    {
        const int fd = ::open(pathB.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const unsigned char zero = 0;
        ASSERT_EQ(::pwrite(fd, &zero, 1, 20), 1);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        // The change time is moved 10 seconds on, so the in-place write is seen whatever the time
        // resolution.
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 10, st.st_mtim.tv_nsec}};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    ASSERT_TRUE(m_doc.MoveToPosition(0, true));
    const std::string stand = "\nDie Markierungen gelten für den Stand beim Vergleich; die Seiten "
                              "zeigen die Unterschiede zum jetzigen Stand.";
    EXPECT_EQ(m_ui.m_messages, (std::vector<std::string>{"Die Vergleichsdatei " + pathB +
                                                         " wurde verändert." + stand}));
    // Flags follow the file's present bytes, so position 20 now differs.
    EXPECT_EQ(Flagged(), (std::vector<int>{20}));

    // Grown, then renamed: told once each.
    m_ui.m_messages.clear();
    {
        FILE* out = std::fopen(pathB.c_str(), "ab");
        ASSERT_NE(out, nullptr);
        // Appending 10 bytes makes the length 110.
        std::fputs("0123456789", out);
        std::fclose(out);
    }
    ASSERT_TRUE(m_doc.MoveToPosition(16, true));
    EXPECT_EQ(m_ui.m_messages,
              (std::vector<std::string>{"Die Vergleichsdatei " + pathB +
                                        " wurde verändert.\nIhre Länge ist jetzt 110 Byte "
                                        "(zuvor 100 Byte)." +
                                        stand}));
    m_ui.m_messages.clear();
    ASSERT_EQ(::rename(pathB.c_str(), m_dir.File("b2.bin").c_str()), 0);
    ASSERT_TRUE(m_doc.MoveToPosition(0, true));
    // Two page moves give one message: the rename is told only once.
    ASSERT_TRUE(m_doc.MoveToPosition(16, true));
    EXPECT_EQ(m_ui.m_messages,
              (std::vector<std::string>{"Die Vergleichsdatei " + pathB +
                                        " wurde umbenannt, ersetzt oder gelöscht.\nVerglichen "
                                        "wird weiter mit der Datei, die beim Vergleich diesen "
                                        "Namen hatte."}));
    // Still compared with the file it has open.
    EXPECT_EQ(m_comparison.OtherByte(20), 0);
    EXPECT_EQ(ReadAll(m_strA), Pattern(100));
}

} // namespace
