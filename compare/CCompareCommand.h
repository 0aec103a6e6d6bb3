#pragma once

#include "compare/CComparison.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

class CDlgCompare;
class CDlgCompareProgress;
class CPyxwellDoc;
class CPyxwellView;
class IFrameUi;
class QEvent;
class QLabel;
class QMainWindow;
class QStatusBar;

// The main window's side of comparing: "Vergleichen mit ..." and "Vergleich beenden", the
// status bar's note of the compared file, and the compared file's byte as the tooltip of the
// byte under the mouse.
class CCompareCommand : public QObject {
    Q_OBJECT
public:
    CCompareCommand(CPyxwellDoc& doc, IFrameUi& ui, QMainWindow& window, QStatusBar& statusBar,
                    CPyxwellView& view);
    ~CCompareCommand() override;
    CCompareCommand(const CCompareCommand&) = delete;
    CCompareCommand& operator=(const CCompareCommand&) = delete;

    // "Vergleichen mit ...": the dialog, and once it is accepted the comparison.
    void OnVergleichen();
    // "Vergleich beenden".
    void OnVergleichBeenden();
    // Starts comparing with `path`, without the dialog (the command line's request); the
    // comparison's progress follows it, and its end is shown once its task has ended.
    void CompareWith(const std::string& path, bool bReplace);

    [[nodiscard]] bool IsActive() const { return m_comparison.IsActive(); }
    [[nodiscard]] CComparison& Comparison() { return m_comparison; }
    // The dialog once the command has made it; else nullptr.
    [[nodiscard]] CDlgCompare* Dialog() const { return m_pDialog; }
    // The progress of the comparison that runs; nullptr when none runs.
    [[nodiscard]] CDlgCompareProgress* Progress() const { return m_pProgress; }
    [[nodiscard]] QLabel* StatusLabel() const { return m_pStatus; }
    // The tooltip of the byte at `pos` while a comparison is held: the compared file's byte
    // there. Empty without a comparison or position.
    [[nodiscard]] QString ToolTipText(int64_t pos);

signals:
    // A comparison began to be held or was dropped.
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateStatus();

    CPyxwellDoc& m_doc;
    IFrameUi& m_ui;
    QMainWindow& m_window;
    CPyxwellView& m_view;
    CComparison m_comparison;
    QLabel* m_pStatus;
    CDlgCompare* m_pDialog = nullptr;
    CDlgCompareProgress* m_pProgress = nullptr;
};
