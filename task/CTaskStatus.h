#pragma once

#include "task/ETaskOutcome.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// What is known of one run of a task while it runs and after: its progress, whether it has
// ended and how. Shared by the task, its workers and whoever watches it, so that a watcher may
// outlive the task it watched and a task its watcher. Each start of a task makes a new one.
class CTaskStatus {
public:
    [[nodiscard]] int64_t Done() const { return m_nDone.load(std::memory_order_relaxed); }
    [[nodiscard]] int64_t Total() const { return m_nTotal.load(std::memory_order_relaxed); }
    // Every worker has ended (its results are there to be taken).
    [[nodiscard]] bool Finished() const { return m_bFinished.load(std::memory_order_acquire); }
    // Meaningful once Finished.
    [[nodiscard]] ETaskOutcome Outcome() const { return m_outcome.load(std::memory_order_acquire); }

    // `fn` is called once, on the worker that ends last, when the run has finished; at once on
    // the calling thread when it has finished already. It replaces an earlier one.
    void SetFinishedFn(std::function<void()> fn);
    // No call of the function set comes after this returns (one in progress is waited for).
    void ClearFinishedFn();

    void SetTotal(int64_t n) { m_nTotal.store(n, std::memory_order_relaxed); }
    void SetDone(int64_t n) { m_nDone.store(n, std::memory_order_relaxed); }
    void AddDone(int64_t n) { m_nDone.fetch_add(n, std::memory_order_relaxed); }

private:
    friend class CTask;
    // The run has finished with `outcome`; calls the function set.
    void Finish(ETaskOutcome outcome);

    std::atomic<int64_t> m_nDone{0};
    std::atomic<int64_t> m_nTotal{0};
    std::atomic<bool> m_bFinished{false};
    std::atomic<ETaskOutcome> m_outcome{ETaskOutcome::Done};
    std::mutex m_fnLock;
    std::function<void()> m_fnFinished;
};
