/*
 * Starts a program with posix_spawnp, with standard input from /dev/null and standard output and
 * error sent to two files in a temporary folder, waits for it, then reads both files into a
 * ProgramResult. The environment it passes is the caller's entries first, then every inherited
 * entry whose name none of them sets. Nothing is read until the program has ended, so the files
 * hold all it wrote.
 */
#include "tests/man/programrun.h"

#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vxn::test {

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so an own "PATH=..." replaces the inherited PATH but not a
        // variable such as PATHX.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& own : environment)
            replaced = replaced || own.starts_with(name);
        if (!replaced)
            env.push_back(entry);
    }
    std::vector<char*> argvPointers;
    for (const auto& a : argv)
        argvPointers.push_back(const_cast<char*>(a.c_str()));
    // Both arrays must end in a null pointer; their pointers point into argv and env, which
    // outlive the spawn.
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (const auto& e : env)
        envPointers.push_back(const_cast<char*>(e.c_str()));
    envPointers.push_back(nullptr);

    // Files rather than pipes: nothing to drain while waiting, whatever the tool prints.
    TempDir dir;
    const std::string outFile = dir.file("out");
    const std::string errFile = dir.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawnp(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);

    ProgramResult result;
    // A program that cannot be started leaves the default result: exit code -1 and empty output.
    if (spawned != 0)
        return result;
    int status = 0;
    // A wait interrupted by a signal is retried, so the result is never read before the child has
    // ended.
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    // A program ended by a signal keeps exitCode at -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(outFile);
    result.err = ReadFile(errFile);
    return result;
}

} // namespace vxn::test
