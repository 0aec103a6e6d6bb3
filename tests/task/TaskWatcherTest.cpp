/*
 * Checks CTaskWatcher, which follows a task from the window thread. It sends progress signals
 * while the task runs and one finished signal at its end, both delivered through the event loop.
 * Watching another task or releasing drops the old run's signals, and either the task or the
 * watcher may be destroyed first.
 */
#include "task/CHandOver.h"
#include "task/CTask.h"
#include "task/CTaskWatcher.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

TEST(TaskWatcher, TellsTheEndOnceOnTheWindowsThreadWithTheLastProgress) {
    CTask task;
    std::atomic<bool> bGo{false};
    task.Start({.name = "pyx-test", .nWorkers = 2}, [&](CTaskContext& context) {
        bGo.wait(false);
        context.SetTotal(10);
        context.AddDone(5);
    });
    CTaskWatcher watcher;
    // QSignalSpy records the signals and spins an event loop inside wait, which is how queued
    // signals arrive here.
    QSignalSpy progressed(&watcher, &CTaskWatcher::progressed);
    QSignalSpy finished(&watcher, &CTaskWatcher::finished);
    bool bOnWindowThread = false;
    QObject::connect(&watcher, &CTaskWatcher::finished, [&] {
        bOnWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    watcher.Watch(task, 5);
    bGo = true;
    bGo.notify_all();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(bOnWindowThread);
    ASSERT_FALSE(progressed.isEmpty());
    // Two workers each add 5 of a total of 10. The last progress carries both values at 10, so
    // progress is read once more at the end.
    EXPECT_EQ(progressed.last().at(0).toLongLong(), 10);
    EXPECT_EQ(progressed.last().at(1).toLongLong(), 10);
    EXPECT_FALSE(watcher.IsWatching());
    // The extra 30 ms check that no second finished signal follows.
    QTest::qWait(30);
    EXPECT_EQ(finished.count(), 1);
}

TEST(TaskWatcher, AFinishedOrUnstartedTaskIsToldAtTheNextTurn) {
    CTask unstarted;
    CTaskWatcher watcher;
    QSignalSpy finished(&watcher, &CTaskWatcher::finished);
    watcher.Watch(unstarted);
    // An unstarted task's end is not signalled within Watch itself, only once the event loop
    // turns.
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(finished.wait(1000));

    CTask done;
    done.Start({.name = "pyx-test"}, [](CTaskContext&) {});
    done.Join();
    watcher.Watch(done);
    ASSERT_TRUE(finished.wait(1000));
    EXPECT_EQ(finished.count(), 2);
}

TEST(TaskWatcher, NothingOfARunComesAfterReleaseOrAnotherWatch) {
    CTask first;
    std::atomic<bool> bGo{false};
    first.Start({.name = "pyx-test"}, [&](CTaskContext&) { bGo.wait(false); });
    CTaskWatcher watcher;
    QSignalSpy finished(&watcher, &CTaskWatcher::finished);
    watcher.Watch(first);
    CTask second;
    second.Start({.name = "pyx-test"}, [](CTaskContext& context) {
        while (!context.StopRequested())
            QThread::msleep(1);
    });
    // Watching `second` replaces `first`, so first's end, although it comes, signals nothing.
    watcher.Watch(second);
    bGo = true;
    bGo.notify_all();
    first.Join();
    QTest::qWait(30);
    EXPECT_EQ(finished.count(), 0);
    second.Stop();
    ASSERT_TRUE(finished.wait(5000));
    watcher.Release();
}

TEST(TaskWatcher, EitherTheTaskOrTheWatcherMayGoFirst) {
    auto watcher = std::make_unique<CTaskWatcher>();
    {
        CTask task;
        task.Start({.name = "pyx-test"}, [](CTaskContext& context) {
            while (!context.StopRequested())
                QThread::msleep(1);
        });
        // Leaving the block destroys the watched task, whose destructor stops the worker, and the
        // watcher still signals the end.
        watcher->Watch(task);
    }
    QSignalSpy finished(watcher.get(), &CTaskWatcher::finished);
    ASSERT_TRUE(finished.wait(5000));

    CTask task;
    std::atomic<bool> bGo{false};
    task.Start({.name = "pyx-test"}, [&](CTaskContext&) { bGo.wait(false); });
    watcher->Watch(task);
    // Here the watcher goes first. The run then ends, and processEvents delivers whatever the end
    // left queued after the watcher is gone.
    watcher.reset();
    bGo = true;
    bGo.notify_all();
    task.Join();
    QCoreApplication::processEvents();
}

TEST(TaskWatcher, APokeFromAHandOverBringsProgressSoon) {
    CHandOver<int> handOver;
    CTaskWatcher watcher;
    // The ready function calls Poke from the worker's thread when an item arrives in the empty
    // hand-over.
    handOver.SetReadyFn([&] { watcher.Poke(); });
    CTask task;
    std::atomic<bool> bTaken{false};
    task.Start({.name = "pyx-test"}, [&](CTaskContext& context) {
        handOver.Put(7);
        while (!bTaken.load() && !context.StopRequested())
            QThread::msleep(1);
    });
    QSignalSpy progressed(&watcher, &CTaskWatcher::progressed);
    // An interval far longer than the test: only the poke can bring the signal.
    watcher.Watch(task, 60000);
    ASSERT_TRUE(progressed.wait(5000));
    std::vector<int> items;
    EXPECT_TRUE(handOver.Take(items));
    EXPECT_EQ(items, std::vector<int>{7});
    bTaken = true;
    task.Join();
    // The ready function refers to `watcher`, which is destroyed before `handOver`, so it is
    // cleared first.
    handOver.SetReadyFn({});
}

} // namespace
