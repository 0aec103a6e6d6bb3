/*
 * Checks CRecentFileList on several fronts: shortening paths to a character limit,
 * most-recent-first order with a fixed capacity and no duplicates, and names relative to a working
 * directory. It also covers reading and writing the list through the app's profile, merging the
 * lists of two instances, and making paths absolute.
 */
#include "app/CPyxwellApp.h"
#include "app/CRecentFileList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(RecentFileList, AbbreviatesToTheGivenNumberOfCharacters) {
    struct Case {
        const char* path;
        size_t max;
        const char* shown;
    };
    // Leading folders become /.../ (or .../ for a relative path) until the path fits. When even
    // /.../name is too long, only the file name is shown: at 13, one below the 14 characters of
    // /.../probe.bin. The file name is kept whole even past the limit.
    const Case cases[] = {
        {"/home/anna/probe.bin", 30, "/home/anna/probe.bin"},
        {"/home/anna/projekte/daten/probe.bin", 30, "/.../projekte/daten/probe.bin"},
        {"/home/anna/projekte/daten/probe.bin", 20, "/.../daten/probe.bin"},
        {"/home/anna/projekte/daten/probe.bin", 14, "/.../probe.bin"},
        {"/home/anna/projekte/daten/probe.bin", 13, "probe.bin"},
        {"/a/eine-sehr-lange-datei-mit-namen.bin", 30, "eine-sehr-lange-datei-mit-namen.bin"},
        {"relativ/unter/ordner/datei.bin", 20, ".../ordner/datei.bin"},
        // Characters, not bytes: each umlaut is two bytes.
        {"/häuser/bäume/größe.bin", 23, "/häuser/bäume/größe.bin"},
        {"/häuser/bäume/größe.bin", 22, "/.../bäume/größe.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecentFileList::AbbreviateName(c.path, c.max), c.shown)
            << c.path << " " << c.max;
}

TEST(RecentFileList, KeepsTheMostRecentFirstWithoutDuplicates) {
    CRecentFileList list(3);
    // /b added again moves to the front; with capacity 3, /a drops out when /d comes.
    for (const char* path : {"/a", "/b", "/c", "/b", "/d"})
        list.Add(path);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list[0], "/d");
    EXPECT_EQ(list[1], "/b");
    EXPECT_EQ(list[2], "/c");
    list.Remove(1);
    // Index 7 is past the end and changes nothing.
    list.Remove(7);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[1], "/c");
}

TEST(RecentFileList, ShowsFilesOfTheWorkingDirectoryByName) {
    CRecentFileList list(8);
    list.Add("/daten/x/probe.bin");
    EXPECT_EQ(list.GetDisplayName(0, "/daten/x", 30), "probe.bin");
    EXPECT_EQ(list.GetDisplayName(0, "/daten/x/", 30), "probe.bin");
    EXPECT_EQ(list.GetDisplayName(0, "/daten", 30), "/daten/x/probe.bin");
}

TEST(RecentFileList, LivesInTheProfile) {
    TempDir dir;
    CPyxwellApp app;
    app.SetProfileName(dir.File("p.ini"));
    app.WriteProfileString("Recent File List", "File1", "/eins");
    app.WriteProfileString("Recent File List", "File3", "/drei");
    // File9 lies past the 8 entries read, and the gap at File2 is closed up, so File3 becomes
    // entry 1.
    app.WriteProfileString("Recent File List", "File9", "/neun");
    CRecentFileList list(8);
    list.ReadList(app.Profile());
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[1], "/drei");
    list.Remove(0);
    // Writing renumbers from File1 and clears the old File3, so one entry reads back.
    list.WriteList(app.Profile());
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/drei");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File3"), "");
    CRecentFileList again(8);
    again.ReadList(app.Profile());
    EXPECT_EQ(again.Count(), 1u);
}

TEST(RecentFileList, InstancesClosingOneAfterTheOtherKeepBothLists) {
    TempDir dir;
    CPyxwellApp first;
    first.SetProfileName(dir.File("p.ini"));
    CPyxwellApp second;
    second.SetProfileName(dir.File("p.ini"));
    first.WriteProfileString("Recent File List", "File1", "/alt");
    first.WriteProfileString("Recent File List", "File2", "/weg");
    CRecentFileList a(8);
    a.ReadList(first.Profile());
    CRecentFileList b(8);
    b.ReadList(second.Profile());
    a.Add("/a");
    b.Add("/b");
    b.Remove(2); // "/weg", which failed to open in the second instance
    a.WriteList(first.Profile());
    // The second write merges with the first instead of overwriting it: b's /b comes first, then
    // a's /a, then /alt, and /weg stays removed.
    b.WriteList(second.Profile());
    CRecentFileList after(8);
    after.ReadList(first.Profile());
    ASSERT_EQ(after.Count(), 3u);
    EXPECT_EQ(after[0], "/b");
    EXPECT_EQ(after[1], "/a");
    EXPECT_EQ(after[2], "/alt");
}

TEST(RecentFileList, FullPathsAreAbsoluteAndResolvedByName) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(CRecentFileList::FullPath("/a/./b/../c"), "/a/c");
    EXPECT_EQ(CRecentFileList::FullPath("x.bin"), std::string(cwd) + "/x.bin");
    EXPECT_EQ(CRecentFileList::FullPath("/-p"), "/-p");
}

} // namespace
