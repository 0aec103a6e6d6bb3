/*
 * Checks CTask, CTaskOf and CHandOver from the owner's side: one result or one exception reaches
 * the owner exactly once, and a run's outcome is the gravest its workers report. Further tests
 * show that a stop ends runs on a new start and on destruction, and that a finished function set
 * before or after the end runs once. The rest cover thread names and idle priority, the default
 * worker count and the ordered delivery of a hand-over. Several workers block in WaitForStop, so a
 * test hangs in Join if the stop it expects never comes.
 */
#include "task/CHandOver.h"
#include "task/CTask.h"
#include "task/CTaskOf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits until the run's stop is asked for: a worker with work that never ends by itself.
void WaitForStop(CTaskContext& context) {
    // The mutex and condition variable are local and never notified. With a predicate that is
    // always false, wait returns only once the token's stop is requested, and at once if it
    // already was.
    std::mutex lock;
    std::condition_variable_any cv;
    std::unique_lock<std::mutex> guard(lock);
    cv.wait(guard, context.StopToken(), [] { return false; });
}

TEST(Task, OneWorkerHandsOverItsResultOnce) {
    CTaskOf<std::vector<int>> task;
    task.Start("pyx-test", [](CTaskContext& context) {
        context.SetTotal(3);
        context.SetDone(3);
        return std::vector<int>{1, 2, 3};
    });
    // Take waits for the end and hands out the result. The second Take finds nothing left and
    // throws logic_error.
    EXPECT_EQ(task.Take(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(task.Finished());
    EXPECT_EQ(task.Outcome(), ETaskOutcome::Done);
    EXPECT_EQ(task.Done(), 3);
    EXPECT_EQ(task.Total(), 3);
    EXPECT_THROW((void)task.Take(), std::logic_error);
}

TEST(Task, WhatAWorkerThrowsReachesTheOwnerOnceAndStopsTheOthers) {
    CTask task;
    task.Start({.name = "pyx-test", .nWorkers = 3}, [](CTaskContext& context) {
        // Only worker 1 throws. Workers 0 and 2 would wait forever, so Join returns only if the
        // exception stops them.
        if (context.Worker() == 1)
            throw std::runtime_error("kaputt");
        WaitForStop(context);
    });
    task.Join();
    try {
        task.Rethrow();
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "kaputt");
    }
    // The exception is handed over once, so a second Rethrow finds none.
    EXPECT_NO_THROW(task.Rethrow());

    CTaskOf<int> single;
    single.Start("pyx-test", [](CTaskContext&) -> int { throw std::runtime_error("weg"); });
    // Take rethrows the worker's exception the first time and throws logic_error after that.
    EXPECT_THROW((void)single.Take(), std::runtime_error);
    EXPECT_THROW((void)single.Take(), std::logic_error);
}

// The run's outcome from what its two workers say: nothing (-1) or a report of their own, with a
// stop asked for before they end or not.
struct OutcomeCase {
    int first;
    int second;
    bool bStop;
    ETaskOutcome expected;
};

TEST(Task, TheRunEndsWithTheGravestOutcomeOfItsWorkers) {
    constexpr int NONE = -1;
    constexpr int DONE = static_cast<int>(ETaskOutcome::Done);
    constexpr int CHANGED = static_cast<int>(ETaskOutcome::SourceChanged);
    // In this table a late stop still ends Done when both workers reported Done. One silent worker
    // makes the run Stopped, and SourceChanged outranks both Done and Stopped.
    const OutcomeCase cases[] = {
        {NONE, NONE, false, ETaskOutcome::Done},
        {NONE, NONE, true, ETaskOutcome::Stopped},
        // Both finished their parts although a stop came late.
        {DONE, DONE, true, ETaskOutcome::Done},
        {DONE, NONE, true, ETaskOutcome::Stopped},
        {CHANGED, NONE, false, ETaskOutcome::SourceChanged},
        {DONE, CHANGED, true, ETaskOutcome::SourceChanged},
    };
    for (const OutcomeCase& c : cases) {
        CTask task;
        std::atomic<int> nArrived{0};
        task.Start({.name = "pyx-test", .nWorkers = 2}, [&](CTaskContext& context) {
            ++nArrived;
            // With bStop each worker reports only after the stop, so its report comes after Stop
            // was asked for.
            if (c.bStop)
                WaitForStop(context);
            const int said = context.Worker() == 0 ? c.first : c.second;
            if (said != NONE)
                context.Report(static_cast<ETaskOutcome>(said));
        });
        if (c.bStop) {
            // Stop is asked for only after both workers have entered the function, so both reach
            // their Report.
            while (nArrived.load() < 2)
                std::this_thread::yield();
            task.Stop();
        }
        task.Join();
        EXPECT_EQ(task.Outcome(), c.expected) << c.first << " " << c.second << " " << c.bStop;
    }
}

TEST(Task, APoolRunsEveryWorkerOnceAndPutsTheResultTogetherAfterTheLast) {
    CTaskOf<std::set<unsigned>> task;
    std::mutex lock;
    std::set<unsigned> seen;
    std::atomic<int> nEnded{0};
    task.StartPool(
        {.name = "pyx-pool", .nWorkers = 4, .nOptional = 2},
        [&](CTaskContext& context) {
            // Workers counts the optional ones too: 4 + 2 = 6, with Worker indexes 0 to 5.
            EXPECT_EQ(context.Workers(), 6U);
            const std::lock_guard<std::mutex> guard(lock);
            seen.insert(context.Worker());
            ++nEnded;
        },
        [&] {
            // The combining function runs after all six workers have ended, and its return value
            // is what Take answers.
            EXPECT_EQ(nEnded.load(), 6);
            const std::lock_guard<std::mutex> guard(lock);
            return seen;
        });
    EXPECT_EQ(task.Take(), (std::set<unsigned>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(task.Workers(), 6U);
}

TEST(Task, TheDestructorStopsAndJoins) {
    std::atomic<bool> bEnded{false};
    {
        CTask task;
        task.Start({.name = "pyx-test"}, [&](CTaskContext& context) {
            // Without a stop this worker never returns, so leaving the block ends only if the
            // destructor asks for one and joins.
            WaitForStop(context);
            bEnded = true;
        });
    }
    EXPECT_TRUE(bEnded.load());
}

TEST(Task, ANewStartEndsTheRunBeforeIt) {
    CTask task;
    std::atomic<int> nFirst{0};
    task.Start({.name = "pyx-test"}, [&](CTaskContext& context) {
        WaitForStop(context);
        ++nFirst;
    });
    const std::shared_ptr<CTaskStatus> first = task.Status();
    // The second Start returns only after the first run has ended. By then the first worker has
    // counted, its status reads Stopped, and the task holds a fresh status.
    task.Start({.name = "pyx-test"}, [](CTaskContext&) {});
    EXPECT_EQ(nFirst.load(), 1);
    EXPECT_TRUE(first->Finished());
    EXPECT_EQ(first->Outcome(), ETaskOutcome::Stopped);
    EXPECT_NE(task.Status(), first);
    task.Join();
    EXPECT_EQ(task.Outcome(), ETaskOutcome::Done);
}

TEST(Task, TheFinishedFunctionIsCalledOnceAlsoWhenSetLate) {
    CTask task;
    std::atomic<bool> bGo{false};
    // All three workers block until bGo, so the function is set before the run can finish.
    task.Start({.name = "pyx-test", .nWorkers = 3}, [&](CTaskContext&) { bGo.wait(false); });
    std::atomic<int> nCalls{0};
    task.Status()->SetFinishedFn([&] {
        EXPECT_TRUE(task.Status()->Finished());
        ++nCalls;
    });
    bGo = true;
    bGo.notify_all();
    task.Join();
    EXPECT_EQ(nCalls.load(), 1);

    int nLate = 0;
    task.Status()->SetFinishedFn([&] { ++nLate; });
    // A function set after the end is called at once, inside SetFinishedFn.
    EXPECT_EQ(nLate, 1);
}

TEST(Task, WorkersCarryTheNameAndRunAtIdlePriorityWhenAsked) {
    for (const bool bIdle : {false, true}) {
        CTaskOf<std::pair<std::string, int>> task;
        task.Start(
            "pyx-a-rather-long-name",
            [](CTaskContext&) {
                // Linux keeps at most 15 characters of a thread name plus the NUL, so only
                // "pyx-a-rather-lo" comes back.
                char name[32] = {};
                ::pthread_getname_np(::pthread_self(), name, sizeof name);
                return std::pair<std::string, int>(name, ::sched_getscheduler(0));
            },
            bIdle);
        const auto [name, policy] = task.Take();
        EXPECT_EQ(name, "pyx-a-rather-lo");
        EXPECT_EQ(policy == SCHED_IDLE, bIdle);
    }
    // A worker that lowers its priority part-way.
    CTaskOf<std::pair<int, int>> task;
    task.Start("pyx-test", [](CTaskContext& context) {
        const int before = ::sched_getscheduler(0);
        // LowerPriority changes the calling worker's own policy part-way through its run.
        context.LowerPriority();
        return std::pair<int, int>(before, ::sched_getscheduler(0));
    });
    const auto [before, after] = task.Take();
    EXPECT_NE(before, SCHED_IDLE);
    EXPECT_EQ(after, SCHED_IDLE);
}

TEST(Task, TheDefaultWorkersAreOnePerProcessorWithinBounds) {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1U);
    // The expected values follow min(requested, cores) with at least one: 1 gives 1, 1000 gives
    // the core count and 0 gives 1.
    EXPECT_EQ(CTask::DefaultWorkers(1), 1U);
    EXPECT_EQ(CTask::DefaultWorkers(1000), cores);
    EXPECT_EQ(CTask::DefaultWorkers(0), 1U);
}

TEST(HandOver, PiecesArriveInOrderAndTheReadyFunctionOncePerTake) {
    CHandOver<int> handOver;
    std::atomic<int> nReady{0};
    handOver.SetReadyFn([&] { ++nReady; });
    CTask task;
    task.Start({.name = "pyx-test"}, [&](CTaskContext&) {
        std::vector<int> batch;
        for (int i = 0; i < 1000; ++i) {
            // The expected 1001 items come out only if PutAll leaves `batch` empty. The items then
            // go over seven at a time, then the 1000 % 7 = 6 left over, then 1000 alone.
            batch.push_back(i);
            if (batch.size() == 7)
                handOver.PutAll(batch);
        }
        handOver.PutAll(batch);
        handOver.Put(1000);
    });
    std::vector<int> taken;
    int nTakes = 0;
    // Polling goes on after the end while items wait, so what was put just before the finish is
    // taken too.
    while (!task.Finished() || handOver.Waiting() > 0)
        nTakes += handOver.Take(taken) ? 1 : 0;
    task.Join();
    ASSERT_EQ(taken.size(), 1001U);
    for (int i = 0; i <= 1000; ++i)
        ASSERT_EQ(taken[static_cast<size_t>(i)], i);
    // Once per arrival in an empty hand-over: never more often than it was emptied, plus one.
    EXPECT_GE(nReady.load(), 1);
    EXPECT_LE(nReady.load(), nTakes + 1);
}

} // namespace
