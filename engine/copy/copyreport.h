#pragma once

#include <ctime>
#include <mutex>
#include <string>

namespace vxn {

/// The report of one batch, as the report window shows it: time-stamped lines
/// "[hh:mm:ss] message\r\n", oldest first.
/// Lines come from the copy (possibly on a worker thread) and are read by the window: thread-safe.
class CopyReport {
  public:
    /// Appends a line stamped with the local wall-clock time and returns it (without CR LF).
    std::string addReportLine(const std::string& message);
    /// Appends a line with a given time (tests and replays).
    std::string addReportLine(const std::string& message, const std::tm& localTime);

    void clear();
    /// The report as kept: a report longer than 32700 characters is cut to its first 32600
    /// characters and a "[no space to continue report]" marker as soon as it grows past them, and
    /// keeps that form.
    std::string text() const;

  private:
    mutable std::mutex m_mutex;
    std::string m_text;
    bool m_cut = false; ///< the text has been cut and takes no more lines
};

/// "hh:mm:ss" of a local time.
std::string FormatClock(const std::tm& localTime);

/// The local time now.
std::tm LocalTimeNow();

} // namespace vxn
