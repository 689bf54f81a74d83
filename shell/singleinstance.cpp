#include "shell/singleinstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vxn::shell {

namespace {

const QString kSocketName = QStringLiteral("vxn.sock");
const QString kLockName = QStringLiteral("vxn.lock");

// The socket's path must fit the address structure, terminating NUL included.
bool FitsSocketAddress(const QString& folder) {
    return QFile::encodeName(folder + QLatin1Char('/') + kSocketName).size() <
           qsizetype(sizeof(sockaddr_un::sun_path));
}

// The peer has closed its end: a start that gave up waiting and runs with its paths itself.
bool PeerHasLeft(qintptr descriptor) {
    pollfd p{int(descriptor), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) != 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    // The socket file goes before the lock, so the next start never finds a live lock on a socket
    // file that nobody will answer on.
    if (m_server)
        m_server->close();
    releaseLock();
}

QString SingleInstance::runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(runtime) && FitsSocketAddress(runtime))
        return runtime;
    const QString own = QStringLiteral("/tmp/vxn-%1").arg(::geteuid());
    const QByteArray path = QFile::encodeName(own);
    ::mkdir(path.constData(), 0700);
    // A folder of ours left with looser rights is tightened; one planted by someone else, or a link,
    // is refused by the check below.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        ::chmod(path.constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

bool SingleInstance::isPrivateFolder(const QString& folder) {
    struct stat st {};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

bool SingleInstance::peerIsOwnUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == ::geteuid();
}

QString SingleInstance::socketPath() const {
    return m_folder.isEmpty() ? QString() : m_folder + QLatin1Char('/') + kSocketName;
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

SingleInstance::Claim SingleInstance::claim(const InstanceMessage& message, int waitMs) {
    if (m_folder.isEmpty() || !FitsSocketAddress(m_folder))
        return Claim::Alone;
    if (isListening())
        return Claim::Listening;
    const QByteArray frame = message.encode();
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (tryLock())
            return listen() ? Claim::Listening : Claim::Alone;
        // Another vxn holds the lock. A command line too large to send stays here.
        if (frame.size() > InstanceMessage::kMaxFrameBytes)
            return Claim::Alone;
        switch (send(frame, deadline)) {
        case Send::Answered:
            return Claim::HandedOver;
        case Send::NoAnswer:
            return Claim::Alone;
        case Send::NoServer:
            // It has the lock but does not listen yet, or it is ending and about to let go.
            if (deadline.hasExpired())
                return Claim::Alone;
            QThread::msleep(20);
            break;
        }
    }
}

bool SingleInstance::tryLock() {
    if (m_lockFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_folder + QLatin1Char('/') + kLockName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void SingleInstance::releaseLock() {
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

bool SingleInstance::listen() {
    // With the lock held nobody else listens here: a socket file left behind is stale.
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(kMaxConnections);
    if (!server->listen(socketPath())) {
        delete server;
        releaseLock();
        return false;
    }
    ::chmod(QFile::encodeName(socketPath()).constData(), 0600);
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

SingleInstance::Send SingleInstance::send(const QByteArray& frame, QDeadlineTimer deadline) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Send::NoServer;
    // The folder is private, but the paths go only to a vxn of this same user all the same.
    if (!peerIsOwnUser(socket.socketDescriptor()))
        return Send::NoAnswer;
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return Send::NoAnswer;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return Send::NoAnswer;
    char answer = 0;
    return socket.getChar(&answer) && answer == InstanceMessage::kAnswer ? Send::Answered : Send::NoAnswer;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsOwnUser(socket->socketDescriptor()) || m_connections >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        // Never more than one frame's worth is buffered from a peer.
        socket->setReadBufferSize(InstanceMessage::kMaxFrameBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes may have come with the connection.
        if (socket->bytesAvailable() > 0)
            readFrame(socket);
    }
}

void SingleInstance::readFrame(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    const auto drop = [this, socket] {
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->abort();
        socket->deleteLater();
    };
    if (socket->bytesAvailable() < InstanceMessage::kHeaderBytes)
        return;
    const qsizetype size = InstanceMessage::frameSize(socket->peek(InstanceMessage::kHeaderBytes));
    if (size < 0 || socket->bytesAvailable() > size)
        return drop();
    if (socket->bytesAvailable() < size)
        return;
    const std::optional<InstanceMessage> message = InstanceMessage::decode(socket->read(size));
    // A start that no longer waits for the answer already runs with its paths: they are not taken
    // a second time here.
    if (!message || PeerHasLeft(socket->socketDescriptor()))
        return drop();
    // No more is read from it: one frame per connection.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    emit received(*message);
    socket->putChar(InstanceMessage::kAnswer);
    socket->disconnectFromServer();
}

} // namespace vxn::shell
