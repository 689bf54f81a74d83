#pragma once

#include "cli/cliargs.h"
#include "engine/copy/copyhost.h"
#include "engine/io/uniquefd.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace vxn::cli {

/// The command line's surroundings: report lines on standard output, conflict questions on the
/// terminal, a progress line on standard error. Names in all three are shown with their control
/// characters escaped (EscapeReportLine).
class CliHost : public CopyHost {
  public:
    /// Conflict answers are read from `inputFd` (standard input unless a test gives another).
    CliHost(bool quiet, bool showProgress, int inputFd = STDIN_FILENO);
    CliHost(const CliHost&) = delete;
    CliHost& operator=(const CliHost&) = delete;

    void reportLine(const std::string& message, const std::string& line) override;
    ConflictAnswer askConflict(const ConflictQuestion& question) override;

    /// Ends a conflict question that waits for an answer, and answers every later one, with Skip.
    /// Safe to call from any thread; the signal thread calls it on a stop.
    void interruptQuestion();

    /// Draws the progress line (terminal only): see progressLine. Between files (`size` 0) only
    /// a batch's overall part has anything to say.
    void showProgress(const std::string& name, std::int64_t done, std::int64_t size, const std::string& speed,
                      const std::string& damaged = {}, const std::string& overall = {});
    /// The progress line's text: "name...  42%  1234 KB/s  file 12 of 2,999, 1.2 GB of 8.0 GB
    /// (15 %), 3 min left". `damaged` ("name: reading damaged area at 1.2 GB...") stands in for
    /// the name, percentage and speed; without `overall` the file's own "ETA m:ss" ends the line.
    /// The name, its control characters escaped (EscapeReportLine), is shortened in the middle so that
    /// the line fits `columns` characters (0: no limit).
    static std::string progressLine(const std::string& name, std::int64_t done, std::int64_t size,
                                    const std::string& speed, const std::string& damaged,
                                    const std::string& overall, std::size_t columns);
    void clearProgress();
    /// Paused: the progress line reads "Paused" and stays so until continued (terminal only).
    void showPaused(bool paused);
    /// At the end: clears the progress line and makes `summary` the last line on standard error,
    /// unless standard error is the file standard output goes to and the summary is already the
    /// last report line there. Nothing with --quiet.
    void showSummary(const std::string& summary);

  private:
    bool readAnswerLine(std::string& line);

    mutable std::mutex m_mutex;
    bool m_quiet;
    bool m_showProgress;
    bool m_progressShown = false;
    std::string m_lastMessage; ///< of the last report line
    std::atomic<bool> m_asking{false};
    std::atomic<bool> m_paused{false};

    int m_inputFd;
    std::string m_input; ///< bytes read from the input after the last whole line
    bool m_inputEnded = false;
    UniqueFd m_wakeFd; ///< an eventfd that stays readable once a question was interrupted
    std::atomic<bool> m_questionInterrupted{false};
};

} // namespace vxn::cli
