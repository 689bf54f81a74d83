#pragma once

#include "shell/singleinstance.h"
#include "tests/support/qttesttools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vxn::shell::test {

using vxn::test::PumpUntil;

// A later start's claim, made from another thread while this one's event loop serves the socket
// (a claim waits for its answer, which the listening side gives from its event loop).
inline SingleInstance::Claim ClaimFromAnotherStart(const QString& folder, const InstanceMessage& message) {
    std::atomic<bool> done = false;
    SingleInstance::Claim result = SingleInstance::Claim::Alone;
    std::thread start([&] {
        SingleInstance later(folder);
        result = later.claim(message);
        done = true;
    });
    PumpUntil([&] { return done.load(); }, 60000);
    start.join();
    return result;
}

// A peer that writes raw bytes to the socket, as anything that can reach it might.
class RawPeer {
  public:
    explicit RawPeer(const QString& socketPath) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = socketPath.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawPeer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    void send(const QByteArray& bytes) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n =
                ::send(m_fd, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                break; // the other side has closed
            at += n;
        }
    }
    void endWriting() { ::shutdown(m_fd, SHUT_WR); }
    // What the other side sent until it closed the connection, running the event loop meanwhile;
    // nothing when it never closed.
    std::optional<QByteArray> replyUntilClosed() {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        QByteArray reply;
        bool closed = false;
        PumpUntil([&] {
            char buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                reply.append(buffer, n);
            closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
            return closed;
        });
        if (!closed)
            return std::nullopt;
        return reply;
    }

  private:
    int m_fd = -1;
};

} // namespace vxn::shell::test
