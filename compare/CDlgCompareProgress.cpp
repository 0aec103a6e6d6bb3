/*
 * Follows a comparison's task. Watch sets an event filter on the whole application that swallows
 * user input and starts a delay timer. If the timer fires first, input passes again and the dialog
 * shows modal to every window. Progress signals move the bar, and reject asks for the stop through
 * stopAsked. When the task ends, the timer stops, the filter goes and the dialog hides before
 * ended is sent.
 */
#include "compare/CDlgCompareProgress.h"

#include "app/AppTitle.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bar's range; progress is scaled to it, so 300 of 1200 bytes sets 250.
constexpr int PROGRESS_STEPS = 1000;

// Only these events are swallowed; paint and timer events pass, so the window goes on painting.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

CDlgCompareProgress::CDlgCompareProgress(const QString& text, QWidget* parent)
    : QDialog(parent), m_pText(new QLabel(text, this)), m_pProgress(new QProgressBar(this)),
      m_pCancel(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setWindowTitle(QString::fromUtf8(APP_TITLE));
    setWindowModality(Qt::ApplicationModal);
    m_pText->setWordWrap(true);
    m_pProgress->setRange(0, PROGRESS_STEPS);
    m_pProgress->setValue(0);
    connect(m_pCancel, &QPushButton::clicked, this, &CDlgCompareProgress::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pProgress);
    layout->addLayout(buttons);

    connect(&m_watcher, &CTaskWatcher::progressed, this, &CDlgCompareProgress::OnProgress);
    connect(&m_watcher, &CTaskWatcher::finished, this, &CDlgCompareProgress::OnFinished);
    m_delay.setSingleShot(true);
    // This fires only when OnFinished has not stopped the timer first. From then on the modal
    // dialog keeps input from the other windows instead of the filter.
    connect(&m_delay, &QTimer::timeout, this, [this] {
        StopBlockingInput();
        show();
    });
}

CDlgCompareProgress::~CDlgCompareProgress() {
    // The filter is removed, so the application does not keep one for a destroyed dialog.
    StopBlockingInput();
}

void CDlgCompareProgress::Watch(const CTask& task) {
    m_pProgress->setValue(0);
    m_pCancel->setEnabled(true);
    // The flag keeps a second Watch from installing the filter twice.
    if (!m_bBlocking) {
        qApp->installEventFilter(this);
        m_bBlocking = true;
    }
    m_delay.start(DELAY_MS);
    m_watcher.Watch(task);
}

void CDlgCompareProgress::StopBlockingInput() {
    if (!m_bBlocking)
        return;
    qApp->removeEventFilter(this);
    m_bBlocking = false;
}

bool CDlgCompareProgress::eventFilter(QObject* watched, QEvent* event) {
    if (m_bBlocking && IsUserInput(event->type()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CDlgCompareProgress::OnProgress(qint64 nDone, qint64 nTotal) {
    // With a total of 0 the bar stays put. After "Abbrechen" it stays frozen where it was.
    if (nTotal > 0 && m_pCancel->isEnabled())
        m_pProgress->setValue(static_cast<int>(static_cast<double>(nDone) /
                                               static_cast<double>(nTotal) * PROGRESS_STEPS));
}

void CDlgCompareProgress::reject() {
    // QDialog::reject is never called, so Escape and the close box never hide the dialog; only
    // OnFinished does.
    if (!m_watcher.IsWatching())
        return;
    m_pText->setText(QStringLiteral("Abbrechen ..."));
    m_pCancel->setEnabled(false);
    emit stopAsked();
}

void CDlgCompareProgress::OnFinished() {
    // Stopping the timer here keeps a short comparison's dialog from showing after it has already
    // ended.
    m_delay.stop();
    StopBlockingInput();
    hide();
    emit ended();
}
