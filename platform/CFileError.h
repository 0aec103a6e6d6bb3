#pragma once

#include <stdexcept>
#include <string>



// Why a file operation failed; the names and texts are those the user sees in the search
// dialog's error message and in the document's error boxes.
enum class FileCause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
};

// A failed file operation: the cause and the path it concerned.
class CFileError : public std::runtime_error {
public:
    CFileError(FileCause cause, std::string path);

    [[nodiscard]] FileCause Cause() const { return m_cause; }
    [[nodiscard]] const std::string& Path() const { return m_path; }
    // The German text of the cause with %1 replaced by the path.
    [[nodiscard]] std::string Text() const { return CauseText(m_cause, m_path); }

    [[nodiscard]] static std::string CauseText(FileCause cause, const std::string& path);
    // The cause that an errno value of a failed open, read, write or seek stands for.
    [[nodiscard]] static FileCause CauseFromErrno(int err);
    // Throws the error for errno `err` on `path`.
    [[noreturn]] static void Throw(int err, const std::string& path);

private:
    FileCause m_cause;
    std::string m_path;
};


