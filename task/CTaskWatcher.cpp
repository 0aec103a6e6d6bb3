/*
 * Turns one task run's status into Qt signals on the watcher's own thread. A timer and queued poke
 * events both call Tick to report progress. The status's finished callback posts an event, and
 * OnFinished emits only if that event's watch number still matches the current one.
 */
#include "task/CTaskWatcher.h"

#include "task/CTask.h"

#include <QCoreApplication>

const QEvent::Type CTaskWatcher::POKE_EVENT =
    static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type CTaskWatcher::FINISHED_EVENT =
    static_cast<QEvent::Type>(QEvent::registerEventType());

// The end of the watch numbered `nWatch`.
class CTaskWatcher::CFinishedEvent : public QEvent {
public:
    explicit CFinishedEvent(uint64_t nWatch) : QEvent(FINISHED_EVENT), m_nWatch(nWatch) {}
    uint64_t m_nWatch;
};

CTaskWatcher::CTaskWatcher(QObject* pParent) : QObject(pParent) {
    connect(&m_timer, &QTimer::timeout, this, &CTaskWatcher::Tick);
}

CTaskWatcher::~CTaskWatcher() {
    Release();
}

void CTaskWatcher::Watch(const CTask& task, int nIntervalMs) {
    Release();
    m_status = task.Status();
    const uint64_t nWatch = m_nWatch;
    if (!m_status) {
        QCoreApplication::postEvent(this, new CFinishedEvent(nWatch));
        return;
    }
    m_timer.start(nIntervalMs);
    // Runs on the worker that ends last, under the status's lock: ClearFinishedFn in Release
    // waits for it, so `this` is alive here.
    m_status->SetFinishedFn(
        [this, nWatch] { QCoreApplication::postEvent(this, new CFinishedEvent(nWatch)); });
}

void CTaskWatcher::Release() {
    // Bumping the number first makes a finished event already posted for the previous watch fail
    // the check in OnFinished.
    ++m_nWatch;
    m_timer.stop();
    if (m_status)
        m_status->ClearFinishedFn();
    m_status.reset();
}

void CTaskWatcher::Poke() {
    // Only the caller that flips the flag from false posts an event; later pokes before delivery
    // fold into that one.
    if (m_bPoked.exchange(true))
        return;
    QCoreApplication::postEvent(this, new QEvent(POKE_EVENT));
}

void CTaskWatcher::customEvent(QEvent* pEvent) {
    if (pEvent->type() == POKE_EVENT) {
        // Cleared before Tick, so a poke that arrives during Tick posts a fresh event instead of
        // being lost.
        m_bPoked.store(false);
        Tick();
    } else if (pEvent->type() == FINISHED_EVENT) {
        OnFinished(static_cast<CFinishedEvent*>(pEvent)->m_nWatch);
    }
}

void CTaskWatcher::Tick() {
    if (m_status)
        emit progressed(m_status->Done(), m_status->Total());
}

void CTaskWatcher::OnFinished(uint64_t nWatch) {
    if (nWatch != m_nWatch)
        return;
    // Tick runs before Release drops m_status, so the last counts are still reported.
    Tick();
    Release();
    emit finished();
}
