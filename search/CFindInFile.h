#pragma once

#include "platform/CFileError.h"
#include "search/ContentPattern.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Finds every occurrence of a pattern in one file on a worker thread of its own: the search
// in the open file. The window polls the progress and, once Done(), takes the positions. A
// file that holds more occurrences than the limit (or than memory allows) gives none and
// says so. The worker is always joined: by Wait, by the next Start and by the destructor,
// which first asks it to stop.
class CFindInFile {
public:
    explicit CFindInFile(size_t nLimit);
    ~CFindInFile();
    CFindInFile(const CFindInFile&) = delete;
    CFindInFile& operator=(const CFindInFile&) = delete;

    // Scans `path` of `length` bytes (the length only measures the progress).
    void Start(const std::string& path, const ContentPattern& pattern, int64_t length);
    // Asks the scan to end at its next block; what it found until then is kept.
    void Stop();
    // Whether the worker has finished (also when none was started).
    [[nodiscard]] bool Done() const { return m_bDone.load(std::memory_order_acquire); }
    // Joins the worker; the results below are valid afterwards.
    void Wait();

    // What Progress() answers for the whole file.
    static constexpr int PROGRESS_FULL = 1000;
    // Thousandths of the file examined so far.
    [[nodiscard]] int Progress() const;

    // In increasing order, each once.
    [[nodiscard]] std::vector<int64_t> TakePositions() { return std::move(m_arPositions); }
    [[nodiscard]] const std::optional<CFileError>& Error() const { return m_error; }
    [[nodiscard]] bool Stopped() const { return m_bStopped; }
    [[nodiscard]] bool Overflowed() const { return m_bOverflow; }

private:
    void Run(std::string path, ContentPattern pattern);

    size_t m_nLimit;
    std::thread m_worker;
    std::atomic<int> m_state;
    std::atomic<bool> m_bDone{true};
    std::atomic<int64_t> m_nScanned{0};
    int64_t m_nLength = 0;
    std::vector<int64_t> m_arPositions;
    std::optional<CFileError> m_error;
    bool m_bStopped = false;
    bool m_bOverflow = false;
};
