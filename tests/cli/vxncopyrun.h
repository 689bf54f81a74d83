#pragma once

// Starting the vxn-copy program from a test, with bounded waits.

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace vxn::test {

/// How a run of vxn-copy ended, with everything it printed.
struct Outcome {
    int exitCode = -1; ///< -1 unless it exited
    bool killed = false;
    int signal = 0;
    bool timedOut = false; ///< still running at the end of the wait: it was killed then
    std::string out;
};

/// What the child gets besides its arguments.
struct RunSetup {
    int stdinFd = -1;        ///< standard input; -1 is /dev/null
    rlim_t maxOpenFiles = 0; ///< RLIMIT_NOFILE; 0 keeps the test's own
    /// XDG_STATE_HOME, where the report log goes; empty: "state" beside `outFile`, so that no run
    /// writes into the real home.
    std::string stateHome;
    /// Standard error goes here when given, instead of into `outFile` with standard output.
    std::string errFile;
    /// Changes to the environment: "NAME=value" sets a variable, "NAME" alone removes it.
    std::vector<std::string> environment;
    /// Runs as this user, with it as group too (the test must be root); -1 keeps the test's own.
    int userId = -1;
    /// The file mode creation mask; -1 keeps the test's own.
    int umask = -1;
    /// A process group of its own, as a shell gives a job, so that a test can signal the whole job
    /// as a terminal's Ctrl+C or Ctrl+Z does (kill(-pid, ...)).
    bool ownProcessGroup = false;
};

/// Starts vxn-copy with `args`; its standard output and error go to `outFile`.
pid_t StartVxnCopy(const std::vector<std::string>& args, const std::string& outFile,
                   const RunSetup& setup = {});

/// Waits for the run to end, at most `limit`; a run still going then is killed (timedOut).
Outcome WaitVxnCopy(pid_t pid, const std::string& outFile,
                    std::chrono::milliseconds limit = std::chrono::seconds(120));

/// Reaps the run if it has ended; false while it runs.
bool Ended(pid_t pid, Outcome& outcome, const std::string& outFile);

/// Waits until `outFile` contains `text`, at most `limit`, or until the run ends. Returns whether it
/// appeared.
bool WaitForOutput(pid_t pid, const std::string& outFile, const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

/// Kills and reaps every run started through it that was not waited for: no test leaves a child.
class Runs {
  public:
    ~Runs() { killAll(); }
    pid_t start(const std::vector<std::string>& args, const std::string& outFile, const RunSetup& setup = {});
    Outcome wait(pid_t pid, const std::string& outFile,
                 std::chrono::milliseconds limit = std::chrono::seconds(120));
    /// Reaps `pid` if it has ended.
    bool ended(pid_t pid, Outcome& outcome, const std::string& outFile);
    void killAll();

  private:
    void forget(pid_t pid);
    std::vector<pid_t> m_running;
};

} // namespace vxn::test
