#pragma once

#include "engine/io/uniquefd.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vxn::cli {

/// Keeps the computer awake while a batch runs, as the window does. vxn-copy links no Qt, so the
/// locks are held by a helper program, vxn-keepawake, that keeps them as long as the pipe to its
/// standard input stays open: closing the pipe gives them back, and so does vxn-copy's death. The
/// helper starts only once the batch has run `kDelay`, so that a short batch starts no process.
/// It lies beside vxn-copy (the build tree) or in ../lib/vexanor/ (an install).
///
/// tick, pause, resume and release may be called from different threads.
class KeepAwake {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kDelay{3};

    /// For a batch of `files` sources that begins at `began`. `problem` gets the one report line
    /// when the helper cannot be started. `programFolder`: where to look for the helper; empty, the
    /// folder of the running program.
    KeepAwake(int files, bool quiet, std::function<void(const std::string&)> problem,
              std::string programFolder = {}, Clock::time_point began = Clock::now());
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    /// The 500 ms tick: starts the helper once the batch has run `kDelay` (paused time not
    /// counted), and reaps one that ended on its own (it could take no lock): that one is not
    /// started again.
    void tick(Clock::time_point now = Clock::now());
    /// Ctrl+Z: the locks are given back until `resume`.
    void pause(Clock::time_point now = Clock::now());
    /// Continued after `pause`: a helper that ran before the pause starts again at once.
    void resume(Clock::time_point now = Clock::now());
    /// The batch is over: the locks are given back for good.
    void release();

    /// The helper's process while it runs, -1 otherwise.
    pid_t helper() const;

    /// Where the helper is looked for, in order, for a program in `programFolder`.
    static std::vector<std::string> HelperPaths(const std::string& programFolder);

  private:
    void start();
    void stop();
    void giveUp(const std::string& why);

    mutable std::mutex m_mutex;
    int m_files;
    bool m_quiet;
    std::function<void(const std::string&)> m_problem;
    std::string m_programFolder;
    Clock::time_point m_began;
    Clock::time_point m_pausedAt;
    bool m_paused = false;
    bool m_done = false; ///< released, or given up: nothing is started any more
    pid_t m_helper = -1;
    UniqueFd m_pipe; ///< the write end; the helper holds the locks while it is open
};

} // namespace vxn::cli
