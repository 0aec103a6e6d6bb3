#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A temporary directory for one test, removed with everything in it when the test ends.
class TempDir {
public:
    // Inside `base`, else inside $TMPDIR or /tmp.
    explicit TempDir(const std::string& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }
    // The full path of `name` inside the directory.
    [[nodiscard]] std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes `bytes` to `name` and answers its full path.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    std::string Write(const std::string& name, const std::string& text) const;
    // A sparse file of `length` bytes (zeros) with `bytes` placed at `offset`.
    std::string Sparse(const std::string& name, int64_t length, int64_t offset = 0,
                       const std::vector<unsigned char>& bytes = {}) const;

private:
    std::string m_path;
};

// Reads a whole file; empty when it does not exist.
std::vector<unsigned char> ReadAll(const std::string& path);
// Bytes 0, 1, 2, ... 255, 0, 1, ... of the given length.
std::vector<unsigned char> Pattern(size_t length);
// The kernel may take file times from a clock that moves only every few milliseconds, and a
// write within the same tick as the file's last change keeps its change time. Waits until a
// write beside `path` gets a later one.
void WaitForALaterChangeTime(const std::string& path);
