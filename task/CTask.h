#pragma once

#include "task/CTaskContext.h"
#include "task/CTaskStatus.h"
#include "task/ETaskOutcome.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The one way the program runs work beside the window's thread: a named job on one worker or a
// pool of them, stopped through a std::stop_token, with progress, an outcome and whatever a
// worker threw handed over once. The workers of a run are always joined: by Join, by the next
// Start and by the destructor, which first asks them to stop.
//
//   CTask task;
//   task.Start({.name = "pyx-hash"}, [&](CTaskContext& ctx) { ... ctx.StopRequested() ... });
//   ... watch task.Status(), or task.Join() ...
//   task.Rethrow();                // what the job threw, if anything
//   if (task.Outcome() == ETaskOutcome::Done) ...
//
// A job with a result of its own is a CTaskOf<R>. Every thread of the program is started here.
class CTask {
public:
    struct SSpec {
        // The threads' name as the system shows it (`top -H`): at most 15 bytes are kept.
        std::string name;
        // Workers that must start; the run is refused when the system starts fewer.
        unsigned nWorkers = 1;
        // Workers beyond those, started as far as the system lets them (near its limit of
        // threads it may start none); their numbers follow the required workers'.
        unsigned nOptional = 0;
        // The workers get the processor and the disk only when nothing else wants them.
        bool bIdle = false;
    };
    using Body = std::function<void(CTaskContext&)>;

    // One worker per processor, at least one and at most `nMost`.
    [[nodiscard]] static unsigned DefaultWorkers(unsigned nMost);

    CTask() = default;
    ~CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    // Starts a new run; a run before it is stopped and joined first. Every worker calls `body`
    // with its own context. `fnEnd`, when given, is called once on the worker that ends last,
    // after every worker has ended and before the run counts as finished: the place to put the
    // workers' results together. Throws std::system_error, with nothing running, when the
    // required workers could not all be started.
    void Start(SSpec spec, Body body, std::function<void()> fnEnd = {});
    // Asks every worker to stop; returns at once.
    void Stop();
    // Waits until every worker has ended.
    void Join();

    [[nodiscard]] bool Started() const { return m_status != nullptr; }
    // No run was started, or every worker of the run has ended.
    [[nodiscard]] bool Finished() const { return !m_status || m_status->Finished(); }
    // Meaningful once Finished.
    [[nodiscard]] ETaskOutcome Outcome() const;
    [[nodiscard]] int64_t Done() const { return m_status ? m_status->Done() : 0; }
    [[nodiscard]] int64_t Total() const { return m_status ? m_status->Total() : 0; }
    // The workers of the run that were started.
    [[nodiscard]] unsigned Workers() const { return static_cast<unsigned>(m_threads.size()); }
    // What the run is known by to whoever watches it; nullptr before the first Start.
    [[nodiscard]] std::shared_ptr<CTaskStatus> Status() const { return m_status; }
    // After Join (or once Finished): throws what a worker of the run threw first, once. A
    // worker that throws asks the others to stop.
    void Rethrow();

private:
    struct SRun;
    static void RunWorker(const std::shared_ptr<SRun>& run, unsigned nWorker);

    std::shared_ptr<SRun> m_run;
    std::shared_ptr<CTaskStatus> m_status;
    std::vector<std::jthread> m_threads;
};
