#pragma once

#include "frame/IFrameUi.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

// The program's message boxes and file dialogs: the program's title as caption, German
// buttons, every file offered ("Alle Dateien (*)"), and a question before a file is
// replaced.
class CFrameUi : public IFrameUi {
public:
    // The window the boxes and dialogs belong to; none before the main window exists.
    void SetParentWindow(QWidget* pParent) { m_pParent = pParent; }

    void ShowMessage(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    void ShowMessageLater(const std::string& text) override;
    Answer AskYesNoCancel(const std::string& text) override;
    bool AskSaveAsPath(const std::string& proposed, std::string& chosen) override;
    bool AskMarksPath(bool save, const std::string& proposed, std::string& chosen) override;
    void ReportFileError(const CFileError& error) override;
    void RunWithProgress(const std::string& text, CCopyProgress& progress,
                         const std::function<void()>& work) override;
    bool AskOpenPath(std::string& chosen) override;

    // How long a copy runs before its progress dialog shows.
    static constexpr int PROGRESS_DELAY_MS = 500;

private:
    static void Warn(QWidget* pParent, const QString& text,
                     QMessageBox::Icon icon = QMessageBox::Warning);
    bool AskFile(bool save, bool mustExist, const QString& filters, const QString& suffix,
                 const std::string& proposed, std::string& chosen);

    QPointer<QWidget> m_pParent;
};
