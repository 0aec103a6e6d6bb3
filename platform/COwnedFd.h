#pragma once

#include <unistd.h>
#include <utility>

// A file descriptor that closes itself. It can be moved, so that it can live in containers and
// be handed on; -1 holds nothing.
class COwnedFd {
public:
    COwnedFd() = default;
    explicit COwnedFd(int fd) : m_fd(fd) {}
    COwnedFd(COwnedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    COwnedFd& operator=(COwnedFd&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    COwnedFd(const COwnedFd&) = delete;
    COwnedFd& operator=(const COwnedFd&) = delete;
    ~COwnedFd() { Close(); }

    [[nodiscard]] int Get() const { return m_fd; }
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};
