#pragma once

#include "doc/CCopyProgress.h"
#include "frame/IFrameUi.h"
#include "platform/CFileError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The dialogs and message boxes of the document and the main window: they answer as the test
// scripted them and record what they were asked. An empty path answers as a cancelled dialog.
class CFakeUi : public IFrameUi {
public:
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    // Kept among the messages; m_infos says which of them came with the information icon.
    void ShowInfo(const std::string& text) override {
        m_messages.push_back(text);
        m_infos.push_back(text);
    }
    Answer AskYesNoCancel(const std::string& text) override {
        m_questions.push_back(text);
        return m_answer;
    }
    bool AskSaveAsPath(const std::string& proposed, std::string& chosen) override {
        m_proposedNames.push_back(proposed);
        chosen = m_strSaveAsPath;
        return !chosen.empty();
    }
    bool AskMarksPath(bool save, const std::string& proposed, std::string& chosen) override {
        m_bMarksSave = save;
        m_strMarksProposed = proposed;
        chosen = m_strMarksPath;
        return !chosen.empty();
    }
    void ReportFileError(const CFileError& error) override { m_errors.push_back(error.Text()); }
    void RunWithProgress(const std::string& text, CCopyProgress& progress,
                         const std::function<void()>& work) override {
        m_progressTexts.push_back(text);
        if (m_fnBeforeCopy)
            m_fnBeforeCopy(progress);
        work();
        if (m_fnAfterWork)
            m_fnAfterWork(progress);
        m_nProgressTotal = progress.Total();
        m_nProgressDone = progress.Done();
    }
    bool AskOpenPath(std::string& chosen) override {
        chosen = m_strOpenPath;
        return !chosen.empty();
    }

    Answer m_answer = Answer::No;
    std::string m_strOpenPath;
    std::string m_strSaveAsPath;
    std::string m_strMarksPath;
    // What the last marks file dialog was opened with.
    bool m_bMarksSave = false;
    std::string m_strMarksProposed;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_infos;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_proposedNames; // the names "Speichern unter" proposed
    std::vector<std::string> m_errors;        // the texts of the file errors reported
    // Runs where a copy is about to start: the test's user or another program acts.
    std::function<void(CCopyProgress&)> m_fnBeforeCopy;
    // Runs once the work is through but before the dialog has seen it end: a cancel then
    // comes too late for the work, not for what the caller does with its result.
    std::function<void(CCopyProgress&)> m_fnAfterWork;
    std::vector<std::string> m_progressTexts;
    int64_t m_nProgressTotal = -1;
    int64_t m_nProgressDone = -1;
};
