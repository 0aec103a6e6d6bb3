#pragma once

#include "doc/CCopyProgress.h"
#include "doc/SByteChange.h"
#include "edit/CChecksums.h"

#include <QBasicTimer>
#include <QDialog>

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimerEvent;

// "Prüfsummen": CRC-32, MD5, SHA-1 and SHA-256 of a range as shown, computed on a worker
// thread while the window goes on painting; the bar shows the progress and "Abbrechen" stops
// the pass and closes the dialog. Each value can be selected, and "Kopieren" puts them all on
// the clipboard, one line each.
class CDlgChecksums : public QDialog {
    Q_OBJECT
public:
    // The file is read through `path`, a name of the open data file of its own, so that the
    // pass does not depend on the document's descriptor. `changes` are those in the range.
    CDlgChecksums(const std::string& path, int64_t start, int64_t length, bool bWholeFile,
                  std::vector<SByteChange> changes, QWidget* parent);
    ~CDlgChecksums() override;

    // Starts the pass; the dialog shows what came of it when it is through.
    void Start();
    [[nodiscard]] bool IsRunning() const { return m_worker.joinable(); }
    // The values as "Kopieren" puts them on the clipboard; empty until they are there.
    [[nodiscard]] QString CopyText() const;

    [[nodiscard]] QLabel* RangeLabel() const { return m_pRange; }
    [[nodiscard]] QLabel* ChangesNote() const { return m_pChanges; }
    [[nodiscard]] QLabel* Message() const { return m_pMessage; }
    [[nodiscard]] QProgressBar* ProgressBar() const { return m_pProgress; }
    [[nodiscard]] QLineEdit* ValueField(size_t i) const { return m_apValues[i]; }
    [[nodiscard]] QPushButton* CopyButton() const { return m_pCopy; }
    [[nodiscard]] QPushButton* CloseButton() const { return m_pClose; }

    // Escape, the close box and "Abbrechen" stop a running pass first.
    void reject() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Finish();
    void Stop();

    std::string m_strPath;
    int64_t m_nStart;
    int64_t m_nLength;
    std::vector<SByteChange> m_changes;
    CCopyProgress m_progress;
    std::thread m_worker;
    std::atomic<bool> m_bDone{false};
    // Written by the worker before m_bDone, read by the window after it.
    CChecksums::EResult m_result = CChecksums::EResult::Cancelled;
    std::vector<CChecksums::SValue> m_values;
    std::exception_ptr m_failure;
    QBasicTimer m_poll;

    QLabel* m_pRange;
    QLabel* m_pChanges;
    QProgressBar* m_pProgress;
    QLabel* m_pMessage;
    std::array<QLineEdit*, 4> m_apValues{};
    QPushButton* m_pCopy;
    QPushButton* m_pClose;
};
