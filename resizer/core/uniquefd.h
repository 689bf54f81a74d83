#pragma once

namespace resizer {

// Owns one open file descriptor and closes it when it goes. -1 owns nothing, so the result of a
// failed open() can be held as it is and checked with isOpen() (errno is left as open() set it).
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept;
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Closes now and says whether the close itself succeeded, errno telling why not: delayed write
    // errors of some file systems surface only here. Owns nothing afterwards, even on failure.
    bool close();

  private:
    int m_fd = -1;
};

} // namespace resizer
