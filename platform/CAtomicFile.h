#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CPosixFile;

// A file written in place of `target` as a whole: the bytes go to a temporary file beside
// the target, and only Commit renames it over the target. Destroyed without Commit, it
// removes the temporary file, so a failure part-way leaves an earlier target untouched and
// no partial file behind. Failures throw CFileError with the target's path.
class CAtomicFile {
public:
    // `guarded`, when given and open, is a file that must never be written over: a target
    // that is the same file through any name, link or symlink fails as a sharing violation.
    explicit CAtomicFile(std::string target, const CPosixFile* guarded = nullptr);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    void Write(const void* data, size_t n);
    // Writes at `pos` of the temporary file without moving the position Write appends at.
    void WriteAt(const void* data, size_t n, int64_t pos);
    void Commit();

    [[nodiscard]] const std::string& Target() const { return m_target; }
    // The temporary file's descriptor, for copying into it in the kernel.
    [[nodiscard]] int Fd() const { return m_fd; }

private:
    void Discard() noexcept;
    // Writes all `n` bytes; `writeSome(in, left, done)` is one write or pwrite call for the
    // bytes after the first `done`.
    template <class WriteSome> void WriteFully(const void* data, size_t n, WriteSome writeSome);

    std::string m_target; // as the user named it, for messages
    std::string m_real;   // the file the rename replaces, links followed
    std::string m_temp;
    int m_fd = -1;
};
