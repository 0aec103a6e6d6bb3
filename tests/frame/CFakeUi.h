#pragma once

#include "frame/IFrameUi.h"
#include "platform/CFileError.h"

#include <string>
#include <vector>

// Dialogs that answer as the test scripted them and record what they were asked.
class CFakeUi : public IFrameUi {
public:
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    Answer AskYesNoCancel(const std::string& text) override {
        m_questions.push_back(text);
        return m_answer;
    }
    bool AskSaveAsPath(const std::string&, std::string& chosen) override {
        chosen = m_strSaveAsPath;
        return !chosen.empty();
    }
    bool AskMarksPath(bool, const std::string&, std::string& chosen) override {
        chosen = m_strMarksPath;
        return !chosen.empty();
    }
    void ReportFileError(const CFileError& error) override { m_errors.push_back(error.Text()); }
    bool AskOpenPath(std::string& chosen) override {
        chosen = m_strOpenPath;
        return !chosen.empty();
    }

    // No is the default, so an unsaved-changes question discards the changes unless a test sets
    // another answer.
    Answer m_answer = Answer::No;
    std::string m_strOpenPath;
    std::string m_strSaveAsPath;
    std::string m_strMarksPath;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_errors;
};
