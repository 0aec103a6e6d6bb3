/*
 * Exercises SearchDirectory through CRecorder, a CSuchen subclass that stores every reported
 * FoundFile and can cancel after a set number of reports. Each fixture test builds a tree in a
 * TempDir with Dir, File and Link, walks it, and compares the found paths, made relative to Root,
 * against an expected list. Where order matters, that list comes from Listed, which reads the same
 * directories with opendir and lstat, so the expectation follows the filesystem's own listing
 * order. The free tests walk system directories and use the ask counter m_nAsked to show how many
 * entries the walk looked at.
 */
#include "search/CSuchen.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Records every report; cancels once it holds nCancelAfter reports.
class CRecorder : public CSuchen {
public:
    // The walk calls this once per entry it looks at, so m_nAsked counts entries. A limit of -1
    // never cancels; a limit of 1 cancels as soon as one file is recorded.
    bool IsCancelled(void* pOwner) override {
        EXPECT_EQ(pOwner, this);
        ++m_nAsked;
        return m_nCancelAfter >= 0 && static_cast<int>(m_found.size()) >= m_nCancelAfter;
    }
    void OnFileFound(const FoundFile& entry, void* pOwner) override {
        EXPECT_EQ(pOwner, this);
        m_found.push_back(entry);
    }
    void Walk(const std::string& dir, bool bSubdirs) { SearchDirectory(dir, bSubdirs, this); }
    // The reported paths relative to `root` (which ends without "/").
    [[nodiscard]] std::vector<std::string> Relative(const std::string& root) const {
        std::vector<std::string> paths;
        // Only paths that start with root plus a slash are shortened: root "/r" and path
        // "/r/s1/x.txt" give "s1/x.txt", while a path elsewhere is kept whole.
        for (const FoundFile& f : m_found)
            paths.push_back(f.path.substr(0, root.size() + 1) == root + "/"
                                ? f.path.substr(root.size() + 1)
                                : f.path);
        return paths;
    }

    std::vector<FoundFile> m_found;
    int m_nAsked = 0;
    // The number of found files at which IsCancelled starts returning true; a negative value means
    // never.
    int m_nCancelAfter = -1;
};

class SearchDirectoryTest : public ::testing::Test {
protected:
    void Dir(const std::string& rel) const {
        ASSERT_EQ(::mkdir(m_tmp.File(rel).c_str(), 0755), 0) << rel;
    }
    void File(const std::string& rel, const std::string& text = "x") const {
        m_tmp.Write(rel, text);
    }
    void Link(const std::string& target, const std::string& rel) const {
        ASSERT_EQ(::symlink(target.c_str(), m_tmp.File(rel).c_str()), 0) << rel;
    }
    // The regular files below `rel` in the order of the directory listings, each directory's
    // files before the entries that follow it, links to directories not followed.
    void Listed(const std::string& rel, std::vector<std::string>& out) const {
        // Recurses as soon as it meets a directory, so a subdirectory's files come before the
        // siblings read after it. lstat sees links as links, so no link is entered or listed.
        DIR* dir = ::opendir(m_tmp.File(rel).c_str());
        ASSERT_NE(dir, nullptr);
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = rel.empty() ? name : rel + "/" + name;
            struct stat st {};
            ASSERT_EQ(::lstat(m_tmp.File(child).c_str(), &st), 0);
            if (S_ISDIR(st.st_mode))
                Listed(child, out);
            else if (S_ISREG(st.st_mode))
                out.push_back(child);
        }
        ::closedir(dir);
    }
    [[nodiscard]] const std::string& Root() const { return m_tmp.Path(); }

    TempDir m_tmp;
};

TEST_F(SearchDirectoryTest, ReportsSubdirectoryFilesBeforeTheEntriesAfterIt) {
    for (const char* d : {"s1", "s1/deeper", "s2", "s2/empty", "s3"})
        Dir(d);
    for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt", "s1/x.txt", "s1/y.txt",
                          "s1/deeper/z.txt", "s2/w.txt", "s3/v.txt"})
        File(f);
    std::vector<std::string> expected;
    // The expected order is taken from readdir, because listing order need not be alphabetical and
    // differs between filesystems.
    Listed("", expected);

    CRecorder walk;
    walk.Walk(Root(), true);
    EXPECT_EQ(walk.Relative(Root()), expected);

    CRecorder flat;
    // Without subdirectories only names with no slash remain, in the same relative order.
    flat.Walk(Root(), false);
    std::vector<std::string> top;
    for (const std::string& f : expected)
        if (f.find('/') == std::string::npos)
            top.push_back(f);
    EXPECT_EQ(flat.Relative(Root()), top);
}

TEST_F(SearchDirectoryTest, ReportsHiddenFilesAndOncePerMatchingPattern) {
    Dir("sub");
    File(".hidden");
    File("Test.doc");
    File("other.doc");
    File("sub/.profile");
    struct PatternCase {
        std::vector<std::string> patterns;
        std::vector<std::string> reported; // sorted
    };
    // An empty pattern list and a list holding one empty pattern both match everything. A name
    // that matches two patterns is reported once per pattern, so Test.doc appears twice. ".hid" is
    // expected to reach ".hidden".
    const PatternCase cases[] = {
        {{}, {".hidden", "Test.doc", "other.doc", "sub/.profile"}},
        {{""}, {".hidden", "Test.doc", "other.doc", "sub/.profile"}},
        {{"*.doc", "Test.*"}, {"Test.doc", "Test.doc", "other.doc"}},
        {{"*.profile", ".hid"}, {".hidden", "sub/.profile"}},
    };
    for (const PatternCase& c : cases) {
        CRecorder walk;
        walk.m_patterns = c.patterns;
        walk.Walk(Root(), true);
        std::vector<std::string> got = walk.Relative(Root());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.reported) << ::testing::PrintToString(c.patterns);
    }
}

TEST_F(SearchDirectoryTest, GivesNamePathDirectorySizeAndTime) {
    Dir("sub");
    File("sub/data.bin", "12345");
    File("sub/empty", "");
    // The second timespec sets the modification time and the first the access time, so the walk
    // must report 1234567890.
    const timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_tmp.File("sub/data.bin").c_str(), times, 0), 0);

    // A relative directory is taken from the current directory; "." and doubled slashes
    // do not end up in the paths.
    std::vector<char> cwd(4096);
    ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
    ASSERT_EQ(::chdir(Root().c_str()), 0);
    CRecorder walk;
    // The working directory is restored right after the walk, before the checks below.
    walk.Walk("./sub//", false);
    ASSERT_EQ(::chdir(cwd.data()), 0);

    std::sort(walk.m_found.begin(), walk.m_found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    ASSERT_EQ(walk.m_found.size(), 2U);
    const FoundFile& data = walk.m_found[0];
    EXPECT_EQ(data.name, "data.bin");
    // The directory is made absolute from the working directory and keeps its trailing slash.
    EXPECT_EQ(data.directory, Root() + "/sub/");
    EXPECT_EQ(data.path, Root() + "/sub/data.bin");
    EXPECT_EQ(data.size, 5);
    EXPECT_EQ(data.modified, 1234567890);
    EXPECT_EQ(walk.m_found[1].name, "empty");
    EXPECT_EQ(walk.m_found[1].size, 0);
}

TEST_F(SearchDirectoryTest, FollowsNoDirectoryLinkAndReportsOnlyRegularFiles) {
    Dir("sub");
    File("sub/real.txt", "hello");
    // up, self and root lead back to ancestors. Following any of them would revisit the tree
    // without end, so no expected path runs through them.
    Link("..", "sub/up");
    Link(".", "sub/self");
    Link(Root(), "sub/root");
    Link("sub/real.txt", "link.txt");
    Link("nowhere", "dangling");
    // Neither the dangling link nor the fifo is a regular file, so neither is reported.
    ASSERT_EQ(::mkfifo(m_tmp.File("fifo").c_str(), 0644), 0);

    CRecorder walk;
    walk.Walk(Root(), true);
    std::vector<std::string> got = walk.Relative(Root());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"link.txt", "sub/real.txt"}));
    // link.txt carries its target's size, the 5 bytes of "hello".
    for (const FoundFile& f : walk.m_found)
        EXPECT_EQ(f.size, 5) << f.path;

    // Told not to look at files, the walk still looks at links: only one to a regular file
    // counts.
    CRecorder unstamped;
    unstamped.m_bFileStamps = false;
    unstamped.Walk(Root(), true);
    // Sorting by path puts link.txt before sub/real.txt, which the indexes 0 and 1 below rely on.
    std::sort(unstamped.m_found.begin(), unstamped.m_found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    ASSERT_EQ(unstamped.Relative(Root()), (std::vector<std::string>{"link.txt", "sub/real.txt"}));
    EXPECT_EQ(unstamped.m_found[0].size, 5) << "a link";
    EXPECT_EQ(unstamped.m_found[1].size, -1) << "a regular file";

    // A link named as the directory itself is followed: the user chose it.
    CRecorder viaLink;
    viaLink.Walk(m_tmp.File("sub/self"), false);
    EXPECT_EQ(viaLink.Relative(m_tmp.File("sub/self")), std::vector<std::string>{"real.txt"});
}

TEST_F(SearchDirectoryTest, SkipsADirectoryThatCannotBeListed) {
    Dir("a");
    Dir("locked");
    Dir("z");
    File("a/1.txt");
    File("locked/secret.txt");
    File("z/2.txt");
    File("3.txt");
    // With mode 0, only root can list locked.
    ASSERT_EQ(::chmod(m_tmp.File("locked").c_str(), 0), 0);
    std::vector<std::string> expected;
    Listed("", expected);
    // The parent lists every file and then drops the one in locked. The child must skip locked but
    // still report the rest in listing order.
    expected.erase(std::remove(expected.begin(), expected.end(), "locked/secret.txt"),
                   expected.end());

    // Root may list anything: the walk then runs in a child process as an ordinary user.
    ASSERT_EQ(::chmod(Root().c_str(), 0755), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        // Groups go first, then the group id, then the user id, because once the user id is
        // dropped the process can no longer change its groups. Exit code 2 marks a failed drop.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        CRecorder walk;
        walk.Walk(Root(), true);
        // Results return over the pipe as newline-ended lines, because the child's memory is its
        // own.
        std::string out;
        for (const std::string& p : walk.Relative(Root()))
            out += p + "\n";
        // _exit skips the exit handlers inherited from the parent; code 3 marks a short write.
        const bool bWritten =
            ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(bWritten ? 0 : 3);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    // Reads until end of file, which comes when the child exits. This works because the parent
    // closed its own write end first.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> got;
    // Every line ends with a newline, so nothing is left over after the last split.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        got.push_back(text.substr(at, end - at));
    EXPECT_EQ(got, expected);
}

TEST_F(SearchDirectoryTest, ACancelEndsEveryLevel) {
    Dir("s");
    Dir("s/t");
    File("s/t/1.txt");
    File("s/t/2.txt");
    File("s/3.txt");
    File("4.txt");
    CRecorder walk;
    // Cancelling after the first report must stop every level, so nothing more from s/t, s or the
    // top is reported.
    walk.m_nCancelAfter = 1;
    walk.Walk(Root(), true);
    EXPECT_EQ(walk.m_found.size(), 1U);
}

TEST_F(SearchDirectoryTest, WalksADeepTreeToItsBottom) {
    constexpr int DEPTH = 600;
    // Each level is made and opened relative to the previous descriptor, so every call takes only
    // the short name d, however deep the tree gets.
    int fd = ::open(Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string rel;
    for (int i = 0; i < DEPTH; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(fd = next, 0);
        rel += "d/";
    }
    ::close(fd);
    File(rel + "bottom.txt");
    CRecorder walk;
    walk.Walk(Root(), true);
    EXPECT_EQ(walk.Relative(Root()), std::vector<std::string>{rel + "bottom.txt"});
}

TEST(SearchDirectory, EmptyTextListsTheRootDirectory) {
    DIR* dir = ::opendir("/");
    ASSERT_NE(dir, nullptr);
    // This count includes . and .., and the walk is expected to ask IsCancelled exactly that many
    // times.
    int nEntries = 0;
    while (::readdir(dir) != nullptr)
        ++nEntries;
    ::closedir(dir);

    CRecorder walk;
    // An empty directory text stands for /.
    walk.Walk("", false);
    EXPECT_EQ(walk.m_nAsked, nEntries);
    for (const FoundFile& f : walk.m_found)
        EXPECT_EQ(f.directory, "/");
}

TEST(SearchDirectory, EntersNoPseudoFileSystem) {
    // None of these is entered, so not a single entry is asked about.
    for (const char* dir : {"/proc", "/proc/self", "/sys"}) {
        CRecorder walk;
        walk.Walk(dir, true);
        EXPECT_EQ(walk.m_nAsked, 0) << dir;
        EXPECT_TRUE(walk.m_found.empty()) << dir;
    }
}

TEST(SearchDirectory, ReportsNothingForAMissingDirectory) {
    CRecorder walk;
    // A missing directory ends the walk before any entry is asked about.
    walk.Walk("/nonexistent-directory-of-the-walk-test", true);
    EXPECT_EQ(walk.m_nAsked, 0);
    EXPECT_TRUE(walk.m_found.empty());
}

} // namespace
