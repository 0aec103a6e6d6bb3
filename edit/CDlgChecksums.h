#pragma once

#include "doc/SByteChange.h"
#include "edit/CChecksums.h"
#include "task/CTaskOf.h"
#include "task/CTaskWatcher.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Prüfsummen": CRC-32, MD5, SHA-1 and SHA-256 of a range as shown, computed on a task while
// the window goes on painting; the bar shows the progress and "Abbrechen" stops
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
    [[nodiscard]] bool IsRunning() const { return m_bRunning; }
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

private:
    void OnProgress(qint64 nDone, qint64 nTotal);
    void Finish();
    void Stop();

    CChecksums::SRange m_range;
    CTaskOf<CChecksums::SResult> m_task;
    CTaskWatcher m_watcher;
    bool m_bRunning = false;
    // The values of a pass that came through; empty otherwise.
    std::vector<CChecksums::SValue> m_values;

    QLabel* m_pRange;
    QLabel* m_pChanges;
    QProgressBar* m_pProgress;
    QLabel* m_pMessage;
    std::array<QLineEdit*, 4> m_apValues{};
    QPushButton* m_pCopy;
    QPushButton* m_pClose;
};
