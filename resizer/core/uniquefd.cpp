#include "resizer/core/uniquefd.h"

#include <unistd.h>
#include <utility>

namespace resizer {

UniqueFd::~UniqueFd() {
    // Whoever cares about the close's outcome has called close() already.
    close();
}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool UniqueFd::close() {
    if (m_fd < 0)
        return true;
    // Linux releases the descriptor even when close fails, EINTR included, so it is never retried.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

} // namespace resizer
