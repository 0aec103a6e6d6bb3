#include "task/CTaskWatcher.h"

#include "task/CTask.h"

#include <QMetaObject>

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
        QMetaObject::invokeMethod(
            this,
            [this, nWatch] {
                if (nWatch == m_nWatch)
                    emit finished();
            },
            Qt::QueuedConnection);
        return;
    }
    m_timer.start(nIntervalMs);
    // Runs on the worker that ends last, under the status's lock: ClearFinishedFn in Release
    // waits for it, so `this` is alive here.
    m_status->SetFinishedFn([this, nWatch] {
        QMetaObject::invokeMethod(
            this, [this, nWatch] { OnFinished(nWatch); }, Qt::QueuedConnection);
    });
}

void CTaskWatcher::Release() {
    ++m_nWatch;
    m_timer.stop();
    if (m_status)
        m_status->ClearFinishedFn();
    m_status.reset();
}

void CTaskWatcher::Poke() {
    if (m_bPoked.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bPoked.store(false);
            Tick();
        },
        Qt::QueuedConnection);
}

void CTaskWatcher::Tick() {
    if (m_status)
        emit progressed(m_status->Done(), m_status->Total());
}

void CTaskWatcher::OnFinished(uint64_t nWatch) {
    if (nWatch != m_nWatch || !m_status)
        return;
    Tick();
    Release();
    emit finished();
}
