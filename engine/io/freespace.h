#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vxn {

/// The space an unprivileged writer can still use on the file system that holds the folder of
/// `path`. Nothing when it cannot be told: the folder is missing, or the file system reports no
/// size at all (some network and FUSE file systems), where a check would refuse every copy.
std::optional<std::int64_t> FreeBytesFor(const std::string& path);

/// FreeBytesFor for a batch that asks before every file: the file system is asked once per folder
/// and quarter second, and in between the answer is counted down by what each file needed. The
/// count errs low (a file may need less than it was counted for), and an answer too low for the
/// file asking is asked for again, so no copy is refused on a count.
class FreeSpaceGauge {
  public:
    using Clock = std::chrono::steady_clock;
    using Look = std::function<std::optional<std::int64_t>(const std::string& path)>;
    static constexpr Clock::duration kFresh = std::chrono::milliseconds(250);

    explicit FreeSpaceGauge(Look look = FreeBytesFor) : m_look(std::move(look)) {}

    /// The free space for a file at `path` that will take `needed` bytes, which are counted as used.
    std::optional<std::int64_t> freeBytesFor(const std::string& path, std::int64_t needed,
                                             Clock::time_point now = Clock::now());

  private:
    Look m_look;
    std::string m_folder; ///< of the last look; empty before the first (a folder is never empty)
    Clock::time_point m_lookedAt;
    std::optional<std::int64_t> m_free; ///< at the last look, less what was counted since
};

} // namespace vxn
