#include "search/CMappedWindow.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int64_t PAGES = 4;

struct MappedFile {
    explicit MappedFile(const TempDir& tmp)
        : path(tmp.Write("f", std::vector<unsigned char>(PAGES * 4096, 'x'))),
          fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~MappedFile() { ::close(fd); }
    std::string path;
    int fd;
};

TEST(MappedWindow, AReadBeyondTheEndOfAShrunkFileAnswersFalseAndUnmaps) {
    ASSERT_TRUE(CMappedWindow::Usable());
    TempDir tmp;
    const MappedFile file(tmp);
    CMappedWindow window(file.fd);
    ASSERT_TRUE(window.Map(100, PAGES * 4096));
    EXPECT_TRUE(window.Covers(100, PAGES * 4096));
    EXPECT_EQ(window.Offset(), 0);
    const unsigned char* data = window.Data();
    int sum = 0;
    EXPECT_TRUE(window.Read([&] { sum += data[PAGES * 4096 - 1]; }));
    EXPECT_EQ(sum, 'x');

    ASSERT_EQ(::truncate(file.path.c_str(), 4096), 0);
    // The page that still holds the end reads; the ones wholly beyond it fault.
    EXPECT_TRUE(window.Read([&] { sum += data[4095]; }));
    EXPECT_FALSE(window.Read([&] { sum += data[2 * 4096]; }));
    EXPECT_FALSE(window.Covers(0, 1));
    // The guard is left as it was: a second window reads on.
    ASSERT_TRUE(window.Map(0, 4096));
    EXPECT_TRUE(window.Read([&] { sum += window.Data()[0]; }));
}

// Each fault leaves the thread as it found it: SIGBUS unblocked for the next one, and every
// other signal blocked or not as before. Run on a thread of its own, whose mask is its own.
TEST(MappedWindow, FaultsInARowOnOneThreadEachRecoverWithTheMaskAsItWas) {
    ASSERT_TRUE(CMappedWindow::Usable());
    TempDir tmp;
    const MappedFile file(tmp);
    ASSERT_EQ(::truncate(file.path.c_str(), 4096), 0);
    std::thread reader([&] {
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, nullptr), 0);
        CMappedWindow window(file.fd);
        for (int fault = 0; fault < 3; ++fault) {
            ASSERT_TRUE(window.Map(0, PAGES * 4096));
            const unsigned char* data = window.Data();
            int sum = 0;
            EXPECT_FALSE(window.Read([&] { sum += data[3 * 4096]; })) << fault;
            sigset_t now;
            ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &now), 0);
            EXPECT_FALSE(sigismember(&now, SIGBUS)) << fault;
            EXPECT_TRUE(sigismember(&now, SIGUSR1)) << fault;
            EXPECT_FALSE(sigismember(&now, SIGUSR2)) << fault;
        }
    });
    reader.join();
}

// A SIGBUS that is not a guarded read of a mapping is not swallowed: the program ends as it
// would have without the handler (killed by the signal, or the sanitizer's handler reports it).
// A fault that the handler swallowed would fault again for ever: the alarm ends that.
TEST(MappedWindowDeathTest, AnUnguardedFaultStillEndsTheProgram) {
    ASSERT_TRUE(CMappedWindow::Usable());
    TempDir tmp;
    const MappedFile file(tmp);
    auto endedByTheFault = [](int status) {
        const bool bRanOn = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const bool bHung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
        return !bRanOn && !bHung;
    };
    EXPECT_EXIT(
        {
            ::alarm(10);
            void* p = ::mmap(nullptr, PAGES * 4096, PROT_READ, MAP_PRIVATE, file.fd, 0);
            if (p == MAP_FAILED || ::truncate(file.path.c_str(), 0) != 0)
                _exit(0);
            volatile const unsigned char* bytes = static_cast<const unsigned char*>(p);
            (void)bytes[4096];
            _exit(0);
        },
        endedByTheFault, "");
}

} // namespace
