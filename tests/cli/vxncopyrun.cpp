/*
 * Starts the vxn-copy binary as a child process whose output goes to a file, then polls it until
 * it ends or a time limit passes. StartVxnCopy builds argv and the environment before fork. The
 * child then sets its signal mask, process group, descriptors, umask, user and file limit, and
 * execs. WaitVxnCopy and Ended reap the child with waitpid and fill an Outcome through Record.
 * Runs wraps these calls and keeps the pids not yet reaped, so killAll can kill and reap them.
 */
#include "tests/cli/vxncopyrun.h"

#include "tests/support/tempdir.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vxn::test {
namespace {

// The output file is read only after the child is reaped, so it holds everything the child wrote.
// A child killed by a signal leaves exitCode at -1.
void Record(int status, Outcome& outcome, const std::string& outFile) {
    outcome.killed = WIFSIGNALED(status);
    outcome.signal = outcome.killed ? WTERMSIG(status) : 0;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(outFile);
}

} // namespace

pid_t StartVxnCopy(const std::vector<std::string>& args, const std::string& outFile, const RunSetup& setup) {
    // Everything the child needs is made before fork: the test may have other threads.
    std::vector<char*> argv{const_cast<char*>(VXN_COPY_PATH)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* outPath = outFile.c_str();
    const char* errPath = setup.errFile.empty() ? nullptr : setup.errFile.c_str();
    // For example, outFile "/tmp/t/out" gives "/tmp/t/state". With no '/', rfind yields npos,
    // npos+1 wraps to 0, and the result is the relative "state".
    const std::string stateHome =
        setup.stateHome.empty() ? outFile.substr(0, outFile.rfind('/') + 1) + "state" : setup.stateHome;
    std::vector<std::string> environment{"XDG_STATE_HOME=" + stateHome};
    // True for XDG_STATE_HOME and for any name that setup.environment mentions. Such inherited
    // variables are dropped, so an entry "NAME" without '=' removes the variable, since it is
    // never appended below.
    const auto changed = [&](std::string_view variable) {
        const std::string_view name = variable.substr(0, variable.find('='));
        if (name == "XDG_STATE_HOME")
            return true;
        return std::any_of(setup.environment.begin(), setup.environment.end(), [&](const std::string& c) {
            return std::string_view(c).substr(0, c.find('=')) == name;
        });
    };
    for (char** e = environ; *e; ++e)
        if (!changed(*e))
            environment.emplace_back(*e);
    for (const auto& c : setup.environment)
        if (c.find('=') != std::string::npos)
            environment.push_back(c);
    // These pointers point into `environment`'s strings, so nothing may be added to it after this
    // point.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        sigset_t none;
        // Clears the blocked signals inherited from the forking thread, which would otherwise stay
        // blocked in vxn-copy after execve.
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (setup.ownProcessGroup && ::setpgid(0, 0) != 0)
            ::_exit(126);
        const int in = setup.stdinFd >= 0 ? setup.stdinFd : ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Without errFile, descriptor 2 duplicates `out`, so both streams interleave in one file.
        const int err = errPath ? ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644) : out;
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        if (setup.umask >= 0)
            ::umask(mode_t(setup.umask));
        // Supplementary groups and the gid are changed before setuid, because once root is dropped
        // the other two calls would fail.
        if (setup.userId >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(setup.userId)) != 0 ||
                                  ::setuid(uid_t(setup.userId)) != 0))
            ::_exit(126);
        if (setup.maxOpenFiles > 0) {
            const rlimit limit{setup.maxOpenFiles, setup.maxOpenFiles};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(126);
        }
        ::execve(VXN_COPY_PATH, argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

bool Ended(pid_t pid, Outcome& outcome, const std::string& outFile) {
    int status = 0;
    // Returns 0 while the child runs and -1 on error, and both give false.
    if (::waitpid(pid, &status, WNOHANG) != pid)
        return false;
    Record(status, outcome, outFile);
    return true;
}

Outcome WaitVxnCopy(pid_t pid, const std::string& outFile, std::chrono::milliseconds limit) {
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Ended(pid, outcome, outFile)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            Record(status, outcome, outFile);
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return outcome;
}

bool WaitForOutput(pid_t pid, const std::string& outFile, const std::string& text,
                   std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadFile(outFile).find(text) != std::string::npos)
            return true;
        siginfo_t info{};
        // WNOWAIT only looks at the exit without reaping, so a later Ended or WaitVxnCopy still
        // gets the status. The file is read once more because output may have landed after the
        // first read.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return ReadFile(outFile).find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

pid_t Runs::start(const std::vector<std::string>& args, const std::string& outFile, const RunSetup& setup) {
    const pid_t pid = StartVxnCopy(args, outFile, setup);
    // A failed fork (-1) is not tracked.
    if (pid > 0)
        m_running.push_back(pid);
    return pid;
}

Outcome Runs::wait(pid_t pid, const std::string& outFile, std::chrono::milliseconds limit) {
    Outcome outcome = WaitVxnCopy(pid, outFile, limit);
    forget(pid);
    return outcome;
}

bool Runs::ended(pid_t pid, Outcome& outcome, const std::string& outFile) {
    if (!Ended(pid, outcome, outFile))
        return false;
    forget(pid);
    return true;
}

void Runs::killAll() {
    // Each pid still listed is killed and then reaped with a blocking wait, so no zombie is left
    // behind.
    for (const pid_t pid : m_running) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    m_running.clear();
}

void Runs::forget(pid_t pid) {
    m_running.erase(std::remove(m_running.begin(), m_running.end(), pid), m_running.end());
}

} // namespace vxn::test
