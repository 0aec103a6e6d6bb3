#pragma once

#include "task/CTaskStatus.h"

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>

class CTask;

// Follows one run of a task for a window: `progressed` every interval while it runs (and at
// Poke, when a hand-over has something), `finished` once when every worker has ended. Both come
// on the window's thread. The watcher holds the run's status, not the task: either may go
// first. Watching another run, or Release, ends the watch; no signal of the old run comes after.
class CTaskWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int DEFAULT_INTERVAL_MS = 50;

    explicit CTaskWatcher(QObject* pParent = nullptr);
    ~CTaskWatcher() override;
    CTaskWatcher(const CTaskWatcher&) = delete;
    CTaskWatcher& operator=(const CTaskWatcher&) = delete;

    // Watches the task's current run; a task that has finished already gives `finished` at the
    // next turn of the event loop.
    void Watch(const CTask& task, int nIntervalMs = DEFAULT_INTERVAL_MS);
    void Release();
    [[nodiscard]] bool IsWatching() const { return m_status != nullptr; }
    // From any thread (a hand-over's ready function): `progressed` comes soon, once however
    // often this is called meanwhile. Whoever pokes must have stopped before the watcher goes.
    void Poke();

signals:
    void progressed(qint64 nDone, qint64 nTotal);
    void finished();

protected:
    void customEvent(QEvent* pEvent) override;

private:
    // Workers tell the watcher by posting events of these types: the event is made on the
    // worker and deleted on the window's thread after it was handled, so nothing of it is
    // shared beyond the post itself.
    static const QEvent::Type POKE_EVENT;
    static const QEvent::Type FINISHED_EVENT;
    class CFinishedEvent;

    void Tick();
    void OnFinished(uint64_t nWatch);

    QTimer m_timer;
    std::shared_ptr<CTaskStatus> m_status;
    // Counts the watches, so that the end of a run watched before is no news.
    uint64_t m_nWatch = 0;
    // A poke is queued and not yet delivered; touched on any thread.
    std::atomic<bool> m_bPoked{false};
};
