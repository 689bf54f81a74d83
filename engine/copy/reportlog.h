#pragma once

#include "engine/io/uniquefd.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace vxn {

/// The report of every batch, appended to a log file that outlives the program. During a batch the
/// lines reach the file in blocks of whole lines (one append each, no sync): when a block is full,
/// when its first line is a tenth of a second old, at flush() (which the copy calls before it waits
/// for anything) and at the batch's end. A batch of small files makes a write per block, not per
/// line, and a crash loses at most the last tenth of a second. When a batch starts and the log has
/// grown past its cap, it is moved to path + ".1" (replacing an older one) and a new log begins.
/// Failures to write are ignored: the log never stops a copy.
/// Thread-safe: lines come from the copy's worker thread.
class ReportLog {
  public:
    static constexpr std::int64_t kDefaultCap = 1 << 20;

    explicit ReportLog(std::string path, std::int64_t cap = kDefaultCap);
    const std::string& path() const { return m_path; }

    /// Opens the log for a batch (rotating it first when due) and writes a header line with the
    /// local date and time.
    void beginBatch();
    /// Appends one report line (without line end; "\n" is added), its control characters escaped
    /// (EscapeReportLine), so that it stays one line. Between batches the file is opened for the
    /// line alone and the line is written at once.
    void appendLine(const std::string& line);
    /// Writes the lines of the batch that wait for their block.
    void flush();
    /// Writes what waits when its oldest line is due (see above). Cheap enough to ask between any
    /// two blocks: with nothing waiting it is one atomic load.
    void flushIfDue();
    /// Writes what waits and closes the log until the next batch.
    void endBatch();
    ~ReportLog();

    static constexpr std::size_t kBlockBytes = 16 * 1024;
    static constexpr std::chrono::milliseconds kMaxDelay{100};

  private:
    void flushLocked();

    std::string m_path;
    std::int64_t m_cap;
    std::mutex m_mutex;
    UniqueFd m_fd;
    std::string m_pending; ///< whole lines of the batch not written yet
    std::atomic<bool> m_hasPending{false};
    std::chrono::steady_clock::time_point m_pendingSince;
};

/// $XDG_STATE_HOME/VxN/report.log, or ~/.local/state/VxN/report.log when the variable is unset or
/// not absolute. The folders it needs are made, private to the user (0700).
std::string DefaultReportLogPath();

} // namespace vxn
