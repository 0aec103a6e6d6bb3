#pragma once

#include "search/CFindInFile.h"

#include <QBasicTimer>
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QString;
class QTimerEvent;

// "In Datei suchen": a text or hex bytes looked for in the open file. The scan runs on a
// worker thread while the window goes on; the bar shows its progress and "Abbrechen" stops
// it. Once it is through, the found positions go to the found handler, which makes them the
// marks, and the dialog closes. The file is read as it is on disk.
class CDlgFindInFile : public QDialog {
    Q_OBJECT
public:
    using FoundHandler = std::function<void(std::vector<int64_t> positions, bool bReplace)>;

    explicit CDlgFindInFile(QWidget* parent);
    ~CDlgFindInFile() override;

    void SetFoundHandler(FoundHandler handler) { m_fnFound = std::move(handler); }
    // Before each showing: where the file is read, its name as messages give it, its length
    // (for the progress), and whether it has unsaved changes, which the search does not see.
    void Prepare(const std::string& path, const std::string& name, int64_t length,
                 bool bHasChanges);

    // "Suchen": starts the scan, or shows why the input cannot be searched for.
    void OnSuchen();
    // "Abbrechen": stops a running scan; nothing changes.
    void OnAbbrechen();
    [[nodiscard]] bool IsBusy() const { return m_bBusy; }
    // Whether the scan's worker has finished; the window learns of it at its next look.
    [[nodiscard]] bool ScanDone() const { return m_find.Done(); }

    [[nodiscard]] QLineEdit* TextField() const { return m_pText; }
    [[nodiscard]] QRadioButton* HexMode() const { return m_pHex; }
    [[nodiscard]] QCheckBox* CaseBox() const { return m_pCase; }
    [[nodiscard]] QRadioButton* ReplaceMode() const { return m_pReplace; }
    [[nodiscard]] QRadioButton* AddMode() const { return m_pAdd; }
    [[nodiscard]] QLabel* ChangedNote() const { return m_pChanged; }
    [[nodiscard]] QLabel* Message() const { return m_pMessage; }
    [[nodiscard]] QProgressBar* ProgressBar() const { return m_pProgress; }

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Escape and the close box stop a running scan first.
    void reject() override;

private:
    void SetBusy(bool bBusy);
    void ShowMessage(const QString& text);
    // Asks a running scan to stop, joins its worker and leaves the busy state.
    void StopScan();
    // After the scan came through: shows what came of it; found positions close the dialog.
    void Finish();

    QLineEdit* m_pText;
    QRadioButton* m_pAscii;
    QRadioButton* m_pHex;
    QCheckBox* m_pCase;
    QRadioButton* m_pReplace;
    QRadioButton* m_pAdd;
    QLabel* m_pChanged;
    QProgressBar* m_pProgress;
    QLabel* m_pMessage;
    QPushButton* m_pSuchen;
    QPushButton* m_pAbbrechen;
    QPushButton* m_pSchliessen;
    QBasicTimer m_poll;
    std::string m_strPath;
    std::string m_strName;
    int64_t m_nLength = 0;
    bool m_bBusy = false;
    bool m_bReplace = true;
    FoundHandler m_fnFound;
    CFindInFile m_find;
};
