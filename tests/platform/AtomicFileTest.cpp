/*
 * Checks CAtomicFile, which writes to a hidden temporary and puts it in place of its target only
 * on Commit. Each test builds files in a fresh TempDir, writes through a CAtomicFile and then
 * compares the target's bytes, its mode bits and the whole directory listing, so a leftover
 * temporary shows up as an extra name. The cases cover replacing and creating, dropping the write
 * without Commit, long names, symlinks, clearing stale temporaries and targets refused with a
 * CFileError.
 */
#include "platform/CAtomicFile.h"
#include "platform/CFileError.h"
#include "platform/CPosixFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names are sorted so the listing compares equal whatever order the directory yields them in.
std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Tests compare ReadAll results against these bytes.
std::vector<unsigned char> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(AtomicFileTest, CommitReplacesAndKeepsTheMode) {
    TempDir dir;
    const std::string target = dir.Write("target", "old contents");
    // A mode set on the old file, checked at the end to have passed to the file that replaces it.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        CAtomicFile out(target);
        out.Write("new", 3);
        // Before Commit the written bytes are not visible under the target's name.
        EXPECT_EQ(ReadAll(target), Bytes("old contents"));
        out.Commit();
    }
    EXPECT_EQ(ReadAll(target), Bytes("new"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"target"});
}

// A new file gets the rights any program's new file gets: 0666 less the creation mask.
TEST(AtomicFileTest, NewFileTakesTheCreationMask) {
    TempDir dir;
    // umask can only be read by setting it, so it is set to 0 and put back at once. With mask 022
    // the file must come out 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string target = dir.File("new");
    {
        CAtomicFile out(target);
        out.Write("new", 3);
        out.Commit();
    }
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST(AtomicFileTest, WithoutCommitNothingChanges) {
    TempDir dir;
    const std::string target = dir.Write("target", "old");
    {
        CAtomicFile out(target);
        out.Write("partial", 7);
    }
    EXPECT_EQ(ReadAll(target), Bytes("old"));
    {
        CAtomicFile out(dir.File("fresh"));
        out.Write("partial", 7);
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"target"});
}

TEST(AtomicFileTest, TargetNamesUpToTheLongestAllowed) {
    // 255 is the longest file name Linux file systems take, so even the longest name must still be
    // replaced, leaving no extra entry.
    for (size_t length : {1u, 200u, 248u, 254u, 255u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string name(length, 'n');
        dir.Write(name, "old");
        {
            CAtomicFile out(dir.File(name));
            out.Write("new", 3);
            out.Commit();
        }
        EXPECT_EQ(ReadAll(dir.File(name)), Bytes("new"));
        EXPECT_EQ(Entries(dir), std::vector<std::string>{name});
    }
}

TEST(AtomicFileTest, NoNamedTemporaryWhileWriting) {
    // A process killed while it writes leaves only what is named in the folder.
    TempDir dir;
    const std::string target = dir.Write("target", "old");
    auto out = std::make_unique<CAtomicFile>(target);
    out->Write("partial", 7);
    // Even mid-write only the target is listed, so a killed process leaves no named temporary
    // behind.
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"target"});
    out->Commit();
    EXPECT_EQ(ReadAll(target), Bytes("partial"));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"target"});
}

TEST(AtomicFileTest, StaleTemporariesOfOursAreRemoved) {
    TempDir dir;
    // An hour-old time stamp makes a temporary count as stale; a file made without it keeps the
    // current time.
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    const auto make = [&](const std::string& name, bool bOld) {
        const std::string path = dir.Write(name, "left over");
        if (bOld) {
            EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        return path;
    };
    // Of the files made here, only this one is to be removed. The others each differ in one way: a
    // fresh time stamp, five characters instead of six, no leading dot, another prefix, a second
    // link, or an exclusive lock.
    make(".pyxwell-Ab12Cd.tmp", true);
    make(".pyxwell-fresh1.tmp", false);
    make(".pyxwell-Ab12C.tmp", true);
    make("pyxwell-Ab12Cd.tmp", true);
    make(".other-Ab12Cd.tmp", true);
    // A file of the pattern with another name is someone's own: it stays, and so does its link.
    ASSERT_EQ(::link(make(".pyxwell-Link12.tmp", true).c_str(), dir.File("kept").c_str()), 0);
    // The exclusive flock held here keeps this old, matching temporary from being removed.
    const int holder = ::open(make(".pyxwell-heldXX.tmp", true).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    {
        CAtomicFile out(dir.File("target"));
        out.Write("new", 3);
        out.Commit();
    }
    ::close(holder);
    // The listing lacks only .pyxwell-Ab12Cd.tmp; every other left-over file and the link survive.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{".other-Ab12Cd.tmp", ".pyxwell-Ab12C.tmp",
                                                      ".pyxwell-Link12.tmp", ".pyxwell-fresh1.tmp",
                                                      ".pyxwell-heldXX.tmp", "kept",
                                                      "pyxwell-Ab12Cd.tmp", "target"}));
}

TEST(AtomicFileTest, SymlinkTargetReplacesTheFileItNames) {
    TempDir dir;
    const std::string real = dir.Write("real", "old");
    // The link is relative, so it resolves to "real" in the same directory.
    ASSERT_EQ(::symlink("real", dir.File("link").c_str()), 0);
    {
        CAtomicFile out(dir.File("link"));
        out.Write("new", 3);
        out.Commit();
    }
    struct stat st {};
    // lstat looks at the link itself: it must stay a symlink while the file it names gets the new
    // bytes.
    ASSERT_EQ(::lstat(dir.File("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadAll(real), Bytes("new"));
}

// A writer looks for a holder of its target with a shared lock, for as long as the look takes.
// Another writer of the same target at that moment must see no holder in it: writers of the
// same file (the profile, from several instances) never refuse each other.
TEST(AtomicFileTest, AnotherWritersLookForAHolderIsNoHold) {
    TempDir dir;
    const std::string target = dir.Write("target", "old");
    // A shared lock held across construction and Commit must not make the writer refuse the
    // target.
    const int looking = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(looking, LOCK_SH), 0);
    {
        CAtomicFile out(target);
        out.Write("new", 3);
        out.Commit();
    }
    ::close(looking);
    EXPECT_EQ(ReadAll(target), Bytes("new"));
}

TEST(AtomicFileTest, RefusedTargets) {
    TempDir dir;
    const std::string data = dir.Write("data", "data");
    ASSERT_EQ(::link(data.c_str(), dir.File("hard").c_str()), 0);
    ASSERT_EQ(::symlink("data", dir.File("soft").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
    const std::string held = dir.Write("held", "held");
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Opened as data and passed to the constructor, this file makes it refuse the file itself, its
    // hard link and a symlink to it.
    CPosixFile guarded;
    guarded.OpenData(data);

    const struct {
        std::string target;
        FileCause cause;
    } cases[] = {
        {data, FileCause::sharingViolation},
        {dir.File("hard"), FileCause::sharingViolation},
        {dir.File("soft"), FileCause::sharingViolation},
        {held, FileCause::sharingViolation},
        {dir.File("sub"), FileCause::accessDenied},
        {dir.File("missing/file"), FileCause::fileNotFound},
    };
    // Each target must throw from the constructor, with the expected cause and the path exactly as
    // given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            CAtomicFile out(c.target, &guarded);
            ADD_FAILURE() << "accepted";
        } catch (const CFileError& error) {
            EXPECT_EQ(error.Cause(), c.cause);
            EXPECT_EQ(error.Path(), c.target);
        }
    }
    ::close(holder);
    // Refused writes leave every file's bytes as they were and no temporary in the folder.
    EXPECT_EQ(ReadAll(data), Bytes("data"));
    EXPECT_EQ(ReadAll(held), Bytes("held"));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"data", "hard", "held", "soft", "sub"}));
}

} // namespace
