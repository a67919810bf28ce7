/*
 * Holds sole ownership of one descriptor: moving hands the number over and leaves -1 behind, so
 * each is closed once.
 */
#pragma once

#include <unistd.h>

#include <utility>

// An open file descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // Without this test, a self-move would close the descriptor and end up holding -1.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    // The caller must close the returned descriptor; this object then holds -1.
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        // Descriptor 0 is valid and gets closed too; only negative values mean empty.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};
