#include "cli/keepawake.h"

#include "engine/io/paths.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vxn::cli {
namespace {

const char kKeepAwakeHelper[] = "vxn-keepawake";
// A helper ends as soon as its input does; one that does not is not waited for longer than this
// (its end gives the locks back as well).
constexpr std::chrono::seconds kKeepAwakeStopWait{2};

// The folder of the running program, from the kernel: never looked up through PATH.
std::string RunningProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? FolderOf(std::string(path, std::size_t(length))) : std::string();
}

// Starts `path` with `arguments` and `input` as its standard input, standard output on /dev/null
// (it has nothing to say there, and must not keep a reader of vxn-copy's output waiting) and
// standard error shared. Returns 0, or the error of the start.
int SpawnHelper(const std::string& path, const std::vector<std::string>& arguments, int input, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // vxn-copy's threads block its stop signals for sigwait, and a child inherits the mask: the
    // helper gets only those it ignores blocked, and unblocks them once they are ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGHUP, SIGTSTP})
        sigaddset(&blocked, signal);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

} // namespace

KeepAwake::KeepAwake(int files, bool quiet, std::function<void(const std::string&)> problem,
                     std::string programFolder, Clock::time_point began)
    : m_files(files), m_quiet(quiet), m_problem(std::move(problem)),
      m_programFolder(std::move(programFolder)), m_began(began) {}

KeepAwake::~KeepAwake() {
    release();
}

std::vector<std::string> KeepAwake::HelperPaths(const std::string& programFolder) {
    return {programFolder + "/" + kKeepAwakeHelper,
            FolderOf(programFolder) + "/lib/vexanor/" + kKeepAwakeHelper};
}

pid_t KeepAwake::helper() const {
    std::lock_guard guard(m_mutex);
    return m_helper;
}

void KeepAwake::tick(Clock::time_point now) {
    std::lock_guard guard(m_mutex);
    if (m_helper >= 0) {
        int status = 0;
        if (::waitpid(m_helper, &status, WNOHANG) == m_helper) {
            // Ended with its input still open: it could take no lock, and said why.
            m_helper = -1;
            m_pipe.reset();
            m_done = true;
        }
        return;
    }
    if (!m_done && !m_paused && now - m_began >= kDelay)
        start();
}

void KeepAwake::pause(Clock::time_point now) {
    std::lock_guard guard(m_mutex);
    if (m_paused)
        return;
    m_paused = true;
    m_pausedAt = now;
    stop();
}

void KeepAwake::resume(Clock::time_point now) {
    std::lock_guard guard(m_mutex);
    if (!m_paused)
        return;
    m_paused = false;
    m_began += now - m_pausedAt; // the time paused is not time the batch ran
    if (!m_done && now - m_began >= kDelay)
        start();
}

void KeepAwake::release() {
    std::lock_guard guard(m_mutex);
    m_done = true;
    stop();
}

void KeepAwake::start() {
    const std::string folder = m_programFolder.empty() ? RunningProgramFolder() : m_programFolder;
    if (folder.empty())
        return giveUp("the program's own folder is unknown");
    int ends[2];
    // Close-on-exec on both ends: the helper gets the read end as its input, and no other child may
    // keep the write end open, or the helper would hold the locks past vxn-copy's end.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return giveUp(std::strerror(errno));
    const UniqueFd input(ends[0]);
    m_pipe.reset(ends[1]);
    std::vector<std::string> arguments{kKeepAwakeHelper, "--files", std::to_string(m_files)};
    if (m_quiet)
        arguments.emplace_back("--quiet");
    const std::vector<std::string> paths = HelperPaths(folder);
    for (const std::string& path : paths) {
        const int error = SpawnHelper(path, arguments, input.get(), m_helper);
        if (error == 0)
            return;
        m_helper = -1;
        if (error != ENOENT)
            return giveUp(path + ": " + std::strerror(error));
    }
    giveUp("neither " + paths[0] + " nor " + paths[1] + " is there");
}

void KeepAwake::stop() {
    m_pipe.reset(); // the helper's end of input
    if (m_helper < 0)
        return;
    const auto until = Clock::now() + kKeepAwakeStopWait;
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = ::waitpid(m_helper, &status, WNOHANG)) == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (reaped == 0) {
        ::kill(m_helper, SIGKILL);
        ::waitpid(m_helper, &status, 0);
    }
    // One that could take no lock, or had to be killed, is not started again after a pause.
    if (reaped != m_helper || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        m_done = true;
    m_helper = -1;
}

void KeepAwake::giveUp(const std::string& why) {
    m_pipe.reset();
    m_done = true;
    if (m_problem)
        m_problem("Can't keep the computer awake: " + why);
}

} // namespace vxn::cli
