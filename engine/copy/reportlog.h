#pragma once

#include "engine/io/uniquefd.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace vxn {

/// The report of every batch, appended to a log file that outlives the program. Each line reaches
/// the file as it is reported (one append, no sync), so a crash loses nothing already shown. When
/// a batch starts and the log has grown past its cap, it is moved to path + ".1" (replacing an older
/// one) and a new log begins. Failures to write are ignored: the log never stops a copy.
/// Thread-safe: lines come from the copy's worker thread.
class ReportLog {
  public:
    static constexpr std::int64_t kDefaultCap = 1 << 20;

    explicit ReportLog(std::string path, std::int64_t cap = kDefaultCap);
    const std::string& path() const { return m_path; }

    /// Opens the log for a batch (rotating it first when due) and writes a header line with the
    /// local date and time.
    void beginBatch();
    /// Appends one report line (without line end; "\n" is added) in a single write, its control
    /// characters escaped (EscapeReportLine), so that it stays one line. Between batches the file is
    /// opened for the line alone.
    void appendLine(const std::string& line);
    /// Closes the log until the next batch.
    void endBatch();

  private:
    std::string m_path;
    std::int64_t m_cap;
    std::mutex m_mutex;
    UniqueFd m_fd;
};

/// $XDG_STATE_HOME/VxN/report.log, or ~/.local/state/VxN/report.log when the variable is unset or
/// not absolute. The folders it needs are made, private to the user (0700).
std::string DefaultReportLogPath();

} // namespace vxn
