/*
 * Routes the chosen signals through a socket pair. The handler writes each signal's number as one
 * byte to the write end. A socket notifier on the read end calls readPending from the event loop,
 * and readPending emits received once for each byte. The global descriptor ties the static handler
 * to the live watch: it is set before any handler goes in and cleared after the earlier handlers
 * are back.
 */
#include "shell/signalwatch.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxn::shell {

namespace {
// The write end the handler uses; -1 while no watch exists.
std::atomic<int> g_writeFd{-1};
} // namespace

SignalWatch::SignalWatch(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent) {
    int ends[2];
    // Both ends are nonblocking, so a full buffer makes the handler's write fail instead of
    // blocking inside the signal. The read loop ends on an empty socket instead of waiting. When
    // the pair cannot be made, no handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    m_writeEnd.reset(ends[0]);
    m_readEnd.reset(ends[1]);
    g_writeFd = m_writeEnd.get();
    m_notifier = new QSocketNotifier(m_readEnd.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatch::readPending);
    for (int number : signalNumbers) {
        struct sigaction action {};
        action.sa_handler = &SignalWatch::handle;
        sigemptyset(&action.sa_mask);
        // Restarted, so that a signal during a blocking call elsewhere does not make it fail.
        action.sa_flags = SA_RESTART;
        struct sigaction previous {};
        if (::sigaction(number, &action, &previous) == 0)
            m_previous.emplace_back(number, previous);
    }
}

SignalWatch::~SignalWatch() {
    for (const auto& [number, previous] : m_previous)
        ::sigaction(number, &previous, nullptr);
    g_writeFd = -1;
}

void SignalWatch::handle(int signalNumber) {
    // errno is saved and restored because the write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void SignalWatch::readPending() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(m_readEnd.get(), bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            emit received(bytes[i]);
    }
}

} // namespace vxn::shell
