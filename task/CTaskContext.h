#pragma once

#include "task/CTaskStatus.h"
#include "task/ETaskOutcome.h"

#include <atomic>
#include <cstdint>
#include <stop_token>

// What one worker of a task sees of its run: which worker it is, whether it is to stop, and
// where its progress and its view of the outcome go.
class CTaskContext {
public:
    // Counted from 0; the optional workers follow the required ones.
    [[nodiscard]] unsigned Worker() const { return m_nWorker; }
    // The workers of the run that were started.
    [[nodiscard]] unsigned Workers() const { return m_nWorkers; }
    [[nodiscard]] std::stop_token StopToken() const { return m_stop.get_token(); }
    [[nodiscard]] bool StopRequested() const { return m_stop.stop_requested(); }
    // Asks every worker of the run to stop: for a worker that found that the job cannot go on.
    void RequestStop() { m_stop.request_stop(); }

    // From here on the calling worker gets the processor and the disk only when nothing else
    // wants them: for a job whose first part must be quick and whose rest may wait.
    void LowerPriority();

    // Progress: how much there is to do, and how much is done, in any unit the job likes.
    void SetTotal(int64_t n) { m_status.SetTotal(n); }
    void SetDone(int64_t n) { m_status.SetDone(n); }
    void AddDone(int64_t n) { m_status.AddDone(n); }

    // How this worker's part ended. Without a word of its own a worker ended Stopped when a stop
    // was asked for before it ended, Done otherwise; so a worker that finished its part although
    // a stop came late says Done. The run ends with the gravest of its workers' outcomes.
    void Report(ETaskOutcome outcome) {
        m_reported = outcome;
        m_bReported = true;
    }

private:
    friend class CTask;
    CTaskContext(std::stop_source stop, CTaskStatus& status, unsigned nWorker, unsigned nWorkers)
        : m_stop(std::move(stop)), m_status(status), m_nWorker(nWorker), m_nWorkers(nWorkers) {}
    [[nodiscard]] ETaskOutcome Outcome() const;

    std::stop_source m_stop;
    CTaskStatus& m_status;
    unsigned m_nWorker;
    unsigned m_nWorkers;
    ETaskOutcome m_reported = ETaskOutcome::Done;
    bool m_bReported = false;
};
