#pragma once

#include "task/CTaskWatcher.h"

#include <QDialog>
#include <QTimer>

class CTask;
class QEvent;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a comparison, following its task. For a moment the window goes on painting
// but takes no input, so that a short comparison shows no dialog; then the dialog, modal to
// every window of the program, so that nothing but "Abbrechen" can be done until the
// comparison has ended. "Abbrechen" asks for the stop; the dialog stays until the task ends.
class CDlgCompareProgress : public QDialog {
    Q_OBJECT
public:
    // How long a comparison runs before its dialog shows.
    static constexpr int DELAY_MS = 500;

    CDlgCompareProgress(const QString& text, QWidget* parent);
    ~CDlgCompareProgress() override;

    // Follows the task's current run.
    void Watch(const CTask& task);

    [[nodiscard]] QProgressBar* ProgressBar() const { return m_pProgress; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_pCancel; }

    // Escape and the close box ask for the stop, as "Abbrechen" does.
    void reject() override;

signals:
    void stopAsked();
    // The task has ended; the dialog is hidden.
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnProgress(qint64 nDone, qint64 nTotal);
    void OnFinished();
    void StopBlockingInput();

    QLabel* m_pText;
    QProgressBar* m_pProgress;
    QPushButton* m_pCancel;
    CTaskWatcher m_watcher;
    QTimer m_delay;
    bool m_bBlocking = false;
};
