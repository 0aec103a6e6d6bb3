#pragma once

#include <atomic>
#include <cstdint>

// How far a copy has come, and the user's wish to stop it. The copying thread writes the
// figures and reads the wish; the window's thread reads the figures and writes the wish.
class CCopyProgress {
public:
    void SetTotal(int64_t total) { m_nTotal = total; }
    void SetDone(int64_t done) { m_nDone = done; }
    [[nodiscard]] int64_t Total() const { return m_nTotal; }
    [[nodiscard]] int64_t Done() const { return m_nDone; }
    void Cancel() { m_bCancelled = true; }
    [[nodiscard]] bool IsCancelled() const { return m_bCancelled; }

private:
    std::atomic<int64_t> m_nTotal{0};
    std::atomic<int64_t> m_nDone{0};
    std::atomic<bool> m_bCancelled{false};
};
