#include "search/CMappedWindow.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// The mapping that the current thread is reading inside CMappedWindow::Read. The handler reads
// it, so it must be reachable without a call that could allocate: initial-exec TLS of a type
// without constructor.
struct Guard {
    const unsigned char* volatile begin;
    const unsigned char* volatile end;
    volatile bool armed;
    sigjmp_buf jump;
    // The thread's signal mask when the read faulted, to be set again after the jump.
    sigset_t mask;
};
[[gnu::tls_model("initial-exec")]] thread_local Guard t_guard;

struct sigaction g_previous;

void OnSigbus(int signal, siginfo_t* info, void* context) {
    const auto* at = static_cast<const unsigned char*>(info->si_addr);
    if (t_guard.armed && at >= t_guard.begin && at < t_guard.end) {
        // The handler runs with SIGBUS blocked, and a runtime that wraps handlers may block
        // every signal. Leaving by the jump keeps that mask, so the mask of the interrupted
        // read goes with it: the kernel's own copy of it, which costs nothing to take here.
        t_guard.mask = static_cast<const ucontext_t*>(context)->uc_sigmask;
        siglongjmp(t_guard.jump, 1);
    }
    // Not a read of a guarded mapping: what would have happened without us.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler == SIG_IGN && info->si_code <= 0)
        return; // sent by someone and ignored before; a fault cannot be ignored
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &fallback, nullptr);
    ::raise(SIGBUS);
}

bool Install() {
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    // The previous action is read first: once ours is in place, a fault on another thread may
    // already need it.
    return ::sigaction(SIGBUS, nullptr, &g_previous) == 0 &&
           ::sigaction(SIGBUS, &action, nullptr) == 0;
}

} // namespace

bool CMappedWindow::Usable() {
    static const bool bInstalled = Install();
    struct sigaction current {};
    if (!bInstalled || ::sigaction(SIGBUS, nullptr, &current) != 0 ||
        (current.sa_flags & SA_SIGINFO) == 0 || current.sa_sigaction != OnSigbus)
        return false;
    // A fault that finds SIGBUS blocked is not delivered to any handler: the kernel ends the
    // program.
    sigset_t blocked;
    return ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0 && !sigismember(&blocked, SIGBUS);
}

CMappedWindow::~CMappedWindow() {
    Unmap();
}

bool CMappedWindow::Map(int64_t from, int64_t to) {
    static const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t offset = from - from % page;
    if (m_pData == nullptr || offset < m_nOffset ||
        to > m_nOffset + static_cast<int64_t>(m_nMapped)) {
        Unmap();
        // A span begins on a huge-page boundary of the file, so that the kernel can map two
        // megabytes at a time where the file's cached pages allow it. It may reach beyond the
        // file's end: only the stretch's pages are ever read.
        const int64_t spanOffset = offset - offset % HUGE_PAGE;
        const auto length = static_cast<size_t>(std::max(to - spanOffset, SPAN));
        void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, m_fd, spanOffset);
        if (p == MAP_FAILED)
            return false;
        // Pages of the file that are not cached yet are read in as huge pages. Mapping and
        // unmapping a file cached that way costs about a tenth of what it costs in small
        // pages, here and in every later scan while the file stays cached. Kernels that cannot
        // do this ignore the advice.
        ::madvise(p, length, MADV_HUGEPAGE);
        m_pData = static_cast<unsigned char*>(p);
        m_nMapped = length;
        m_nOffset = spanOffset;
    }
    // One call sets up every page of the stretch instead of a fault for each on first touch.
    // Should it fail (an older kernel, a file that has shrunk), the pages are faulted in as
    // they are read, and a read beyond the end faults as it would have anyway.
    const int64_t pagesEnd = (to + page - 1) / page * page;
    ::madvise(m_pData + (offset - m_nOffset), static_cast<size_t>(pagesEnd - offset),
              MADV_POPULATE_READ);
    m_nFrom = offset;
    m_nEnd = to;
    return true;
}

void CMappedWindow::Unmap() {
    if (m_pData == nullptr)
        return;
    ::munmap(m_pData, m_nMapped);
    m_pData = nullptr;
}

bool CMappedWindow::RunGuarded(void (*read)(void*), void* context) {
    static const int64_t page = ::sysconf(_SC_PAGESIZE);
    t_guard.begin = m_pData;
    t_guard.end = m_pData + (m_nMapped + page - 1) / page * page;
    // Without saving the mask, which would cost a system call for every read; the rare
    // fault sets it back itself.
    if (sigsetjmp(t_guard.jump, 0) != 0) {
        t_guard.armed = false;
        ::pthread_sigmask(SIG_SETMASK, &t_guard.mask, nullptr);
        Unmap();
        return false;
    }
    t_guard.armed = true;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_guard.armed = false;
    return true;
}
