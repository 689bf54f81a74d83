// vxn-keepawake: holds the sleep inhibitor for vxn-copy while the pipe on its standard input stays
// open. vxn-copy closes the pipe at the end of its batch and while it is paused; when vxn-copy dies,
// the kernel closes it. Either way the locks go with the end of input.

#include "platform/sleepinhibitor.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

enum ExitCode {
    Released = 0,
    NoLock = 1, // no lock could be taken: nothing to hold, the problem told
    BadArguments = 2,
};

struct Arguments {
    int files = 0;
    bool quiet = false;
};

bool Parse(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0) {
            arguments.quiet = true;
        } else if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long files = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || files < 0 || files > 0x7fffffff)
                return false;
            arguments.files = int(files);
        } else {
            return false;
        }
    }
    return true;
}

// The one line a problem gets. On a terminal it first clears vxn-copy's progress line, which the
// next tick draws again below it.
void TellProblem(const QString& message) {
    const char* clear = ::isatty(STDERR_FILENO) ? "\r\033[K" : "";
    std::fprintf(stderr, "%s%s\n", clear, message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C and a closed terminal reach the whole process group: vxn-copy stops its batch, saves its
    // journal and then closes the pipe, and only then may the machine sleep or shut down. Ctrl+Z:
    // vxn-copy closes the pipe before it stops, so this process must not stop too, locks in hand.
    // vxn-copy starts it with these blocked, so that none arrives before it is ignored.
    for (const int signal : {SIGINT, SIGHUP, SIGTSTP})
        std::signal(signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    Arguments arguments;
    if (!Parse(argc, argv, arguments)) {
        std::fputs("Usage: vxn-keepawake [--files N] [--quiet] (started by vxn-copy, input a pipe)\n",
                   stderr);
        return BadArguments;
    }
    const pid_t parent = ::getppid();

    QCoreApplication app(argc, argv);
    vxn::platform::SleepInhibitor inhibitor;
    if (!arguments.quiet)
        QObject::connect(&inhibitor, &vxn::platform::SleepInhibitor::problem, &TellProblem);
    // A shutdown stops the batch as SIGTERM does; the delay lock stays until vxn-copy, its journal
    // saved, exits and so closes the pipe. A parent already gone (this process was handed to
    // another) is not signalled: the pid may be someone else's by now.
    QObject::connect(&inhibitor, &vxn::platform::SleepInhibitor::shutdownComing, [parent] {
        if (::getppid() == parent)
            ::kill(parent, SIGTERM);
    });

    // Nothing is ever written to the pipe; a read of 0 bytes is its end.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });

    inhibitor.hold(arguments.files);
    if (!inhibitor.holding())
        return NoLock;
    app.exec();
    inhibitor.release();
    return Released;
}
