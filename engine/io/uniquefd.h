#pragma once

#include <unistd.h>

namespace vxn {

/// Owns one file descriptor and closes it when it goes. Move-only; -1 stands for none.
///
/// Closing in the destructor ignores errors. Where a close error means lost data (a file written
/// to), call close() and look at its result.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }

    /// Hands the descriptor over without closing it; this object then owns none.
    int release() noexcept {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    /// Closes the descriptor held (ignoring errors) and takes `fd` instead.
    void reset(int fd = -1) noexcept {
        const int old = m_fd;
        m_fd = fd;
        if (old >= 0 && old != fd)
            ::close(old);
    }

    /// Closes the descriptor now and returns what ::close returned (errno tells the error);
    /// 0 when there was none.
    int close() noexcept {
        const int fd = release();
        return fd >= 0 ? ::close(fd) : 0;
    }

  private:
    int m_fd = -1;
};

} // namespace vxn
