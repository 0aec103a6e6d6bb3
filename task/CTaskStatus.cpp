/*
 * Calls the finish function of a task run once, whether it is set before or after the run ends;
 * m_fnLock orders the setter against Finish.
 */
#include "task/CTaskStatus.h"

void CTaskStatus::SetFinishedFn(std::function<void()> fn) {
    const std::lock_guard<std::mutex> lock(m_fnLock);
    // Read under the lock that Finish holds while it sets the flag, so the function is called here
    // or by Finish, never both.
    if (Finished()) {
        m_fnFinished = nullptr;
        if (fn)
            fn();
        return;
    }
    m_fnFinished = std::move(fn);
}

void CTaskStatus::ClearFinishedFn() {
    const std::lock_guard<std::mutex> lock(m_fnLock);
    m_fnFinished = nullptr;
}

void CTaskStatus::Finish(ETaskOutcome outcome) {
    const std::lock_guard<std::mutex> lock(m_fnLock);
    m_outcome.store(outcome, std::memory_order_release);
    m_bFinished.store(true, std::memory_order_release);
    if (m_fnFinished) {
        // Moved out before the call. The call runs under the lock, so ClearFinishedFn waits until
        // it returns.
        const std::function<void()> fn = std::move(m_fnFinished);
        m_fnFinished = nullptr;
        fn();
    }
}
