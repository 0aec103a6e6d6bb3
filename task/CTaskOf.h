#pragma once

#include "task/CTask.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// A task whose job gives one result, handed over once: its value or what the job threw.
//
//   CTaskOf<std::vector<int64_t>> task;
//   task.Start({.name = "pyx-find"}, [](CTaskContext& ctx) { ...; return positions; });
//   ... once task.Finished() ...
//   std::vector<int64_t> positions = task.Take();   // or the job's exception
template <class R> class CTaskOf : public CTask {
public:
    CTaskOf() = default;
    // The workers write the result: they end before it goes.
    ~CTaskOf() {
        Stop();
        Join();
    }
    CTaskOf(const CTaskOf&) = delete;
    CTaskOf& operator=(const CTaskOf&) = delete;

    // One worker computes the result.
    void Start(std::string name, std::function<R(CTaskContext&)> fn, bool bIdle = false) {
        Stop();
        Join();
        m_result.reset();
        CTask::Start(
            {.name = std::move(name), .nWorkers = 1, .nOptional = 0, .bIdle = bIdle},
            [this, fn = std::move(fn)](CTaskContext& context) { m_result.emplace(fn(context)); });
    }
    // Several workers; `fnResult` puts the result together on the worker that ends last.
    void StartPool(SSpec spec, Body body, std::function<R()> fnResult) {
        Stop();
        Join();
        m_result.reset();
        CTask::Start(std::move(spec), std::move(body),
                     [this, fnResult = std::move(fnResult)] { m_result.emplace(fnResult()); });
    }

    // Waits for the run to end, then hands over its result, or throws what the job threw.
    // Once: a second call throws std::logic_error.
    [[nodiscard]] R Take() {
        Join();
        Rethrow();
        if (!m_result)
            throw std::logic_error("the task's result was taken already");
        R result = std::move(*m_result);
        m_result.reset();
        return result;
    }

private:
    std::optional<R> m_result;
};
