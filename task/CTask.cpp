#include "task/CTask.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// The idle class of the disk scheduler, for the calling thread (ioprio_set has no wrapper).
constexpr int IOPRIO_WHO_PROCESS = 1;
constexpr int IOPRIO_CLASS_IDLE = 3;
constexpr int IOPRIO_CLASS_SHIFT = 13;
// The longest thread name the kernel keeps, without its terminating zero.
constexpr size_t THREAD_NAME_MAX = 15;

// The calling thread runs only when the processor and the disk have nothing else to do: the
// window's thread and every other program come first.
void ToIdle() {
    sched_param param{};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &param);
    ::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, IOPRIO_CLASS_IDLE << IOPRIO_CLASS_SHIFT);
}

} // namespace

ETaskOutcome CTaskContext::Outcome() const {
    if (m_bReported)
        return m_reported;
    return m_stop.stop_requested() ? ETaskOutcome::Stopped : ETaskOutcome::Done;
}

void CTaskContext::LowerPriority() {
    ToIdle();
}

struct CTask::SRun {
    std::string name;
    bool bIdle = false;
    Body body;
    std::function<void()> fnEnd;
    std::stop_source stop;
    std::shared_ptr<CTaskStatus> status;
    // Set once every thread of the run is started: the workers begin only then, so that each
    // knows how many there are.
    std::atomic<bool> bGo{false};
    // The required workers could not all be started: the workers end without doing anything.
    std::atomic<bool> bAborted{false};
    unsigned nWorkers = 0;
    std::atomic<unsigned> nRunning{0};
    // The gravest outcome of the workers that have ended.
    std::atomic<int> nOutcome{static_cast<int>(ETaskOutcome::Done)};
    std::mutex errorLock;
    std::exception_ptr error;
};

unsigned CTask::DefaultWorkers(unsigned nMost) {
    return std::clamp(std::thread::hardware_concurrency(), 1U, std::max(nMost, 1U));
}

CTask::~CTask() {
    Stop();
    Join();
}

void CTask::Start(SSpec spec, Body body, std::function<void()> fnEnd) {
    Stop();
    Join();
    auto run = std::make_shared<SRun>();
    run->name = spec.name.substr(0, THREAD_NAME_MAX);
    run->bIdle = spec.bIdle;
    run->body = std::move(body);
    run->fnEnd = std::move(fnEnd);
    run->status = std::make_shared<CTaskStatus>();
    const unsigned nRequired = std::max(spec.nWorkers, 1U);
    std::vector<std::jthread> threads;
    try {
        for (unsigned i = 0; i < nRequired + spec.nOptional; ++i) {
            try {
                threads.emplace_back(&CTask::RunWorker, run, i);
            } catch (const std::system_error&) {
                if (i < nRequired)
                    throw;
                break;
            }
        }
    } catch (...) {
        run->bAborted.store(true);
        run->nRunning.store(static_cast<unsigned>(threads.size()));
        run->bGo.store(true);
        run->bGo.notify_all();
        threads.clear();
        throw;
    }
    run->nWorkers = static_cast<unsigned>(threads.size());
    run->nRunning.store(run->nWorkers);
    m_run = run;
    m_status = run->status;
    m_threads = std::move(threads);
    run->bGo.store(true, std::memory_order_release);
    run->bGo.notify_all();
}

void CTask::RunWorker(const std::shared_ptr<SRun>& run, unsigned nWorker) {
    if (!run->name.empty())
        ::pthread_setname_np(::pthread_self(), run->name.c_str());
    if (run->bIdle)
        ToIdle();
    run->bGo.wait(false, std::memory_order_acquire);
    if (!run->bAborted.load()) {
        CTaskContext context(run->stop, *run->status, nWorker, run->nWorkers);
        try {
            run->body(context);
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(run->errorLock);
                if (!run->error)
                    run->error = std::current_exception();
            }
            run->stop.request_stop();
        }
        const int outcome = static_cast<int>(context.Outcome());
        int worst = run->nOutcome.load();
        while (outcome > worst && !run->nOutcome.compare_exchange_weak(worst, outcome)) {
        }
    }
    if (run->nRunning.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (!run->bAborted.load() && run->fnEnd) {
        try {
            run->fnEnd();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(run->errorLock);
            if (!run->error)
                run->error = std::current_exception();
        }
    }
    run->status->Finish(static_cast<ETaskOutcome>(run->nOutcome.load()));
}

void CTask::Stop() {
    if (m_run)
        m_run->stop.request_stop();
}

void CTask::Join() {
    for (std::jthread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

ETaskOutcome CTask::Outcome() const {
    return m_status ? m_status->Outcome() : ETaskOutcome::Done;
}

void CTask::Rethrow() {
    if (!m_run)
        return;
    std::exception_ptr error;
    {
        const std::lock_guard<std::mutex> lock(m_run->errorLock);
        error = std::exchange(m_run->error, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}
