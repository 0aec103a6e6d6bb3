#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CPosixFile;

// A file written in place of `target` as a whole: the bytes go to a temporary file beside
// the target, and only Commit renames it over the target. Destroyed without Commit, it
// removes the temporary file, so a failure part-way leaves an earlier target untouched and
// no partial file behind. Failures throw CFileError with the target's path.
//
// The temporary file has no name while it is written (O_TMPFILE): a process killed midway
// leaves nothing behind. Commit links it in under a short name of our own pattern and renames
// that over the target, so the temporary name fits whatever the target is called. Where the
// file system has no unnamed files, the temporary file is named from the start; temporaries
// of our pattern that no writer holds and that have not changed for a while are left over
// from a killed process and are removed.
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
    void OpenNamed(const std::string& dir);
    // Gives the unnamed temporary file a name beside the target.
    void LinkIn();
    // Writes all `n` bytes; `writeSome(in, left, done)` is one write or pwrite call for the
    // bytes after the first `done`.
    template <class WriteSome> void WriteFully(const void* data, size_t n, WriteSome writeSome);

    std::string m_target; // as the user named it, for messages
    std::string m_real;   // the file the rename replaces, links followed
    std::string m_dir;    // its folder, with the trailing '/', or empty for the current one
    std::string m_temp;   // the temporary file's name while it has one
    int m_fd = -1;
};
