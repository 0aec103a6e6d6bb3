#pragma once

#include <functional>
#include <string>

class CCopyProgress;
class CFileError;

// The dialogs and message boxes that the document needs. The program's window layer supplies
// them; tests hand in fakes that answer as scripted.
class IDocUi {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~IDocUi() = default;
    // A message box with the text, an OK button and the program's title as caption.
    virtual void ShowMessage(const std::string& text) = 0;
    // A result the user asked for (the files are equal, so many differ): the same box with the
    // information icon instead of the warning.
    virtual void ShowInfo(const std::string& text) { ShowMessage(text); }
    // The same box, shown once the event being handled is over: for what the document notices
    // while it loads a page, where a modal box would run a nested event loop.
    virtual void ShowMessageLater(const std::string& text) { ShowMessage(text); }
    // A question with Yes, No and Cancel.
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // The "Speichern unter" dialog: asks before an existing file is replaced. False when
    // cancelled.
    virtual bool AskSaveAsPath(const std::string& proposed, std::string& chosen) = 0;
    // The marks file dialog, for saving (asks before replacing) or opening.
    virtual bool AskMarksPath(bool save, const std::string& proposed, std::string& chosen) = 0;
    // Runs `work`, a copy that reports to `progress` and throws nothing, perhaps on another
    // thread, and returns when it has returned. The window keeps painting meanwhile and takes
    // no input; a copy that takes longer than a moment shows its progress with "Abbrechen",
    // which asks `progress` to stop.
    virtual void RunWithProgress(const std::string& text, CCopyProgress& progress,
                                 const std::function<void()>& work) = 0;
    // The error box for a failed file operation, with its German text.
    virtual void ReportFileError(const CFileError& error) = 0;
};
