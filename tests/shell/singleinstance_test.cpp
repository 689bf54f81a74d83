#include "shell/singleinstance.h"
#include "tests/shell/instancetools.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace vxn::shell {

namespace {

using test::ClaimFromAnotherStart;
using test::PumpUntil;
using test::RawPeer;

mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// A socket file as a crash leaves it: bound once, nobody listening.
void LeaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(S_ISSOCK(ModeOf(path)));
}

TEST(SingleInstance, TheFirstListensOnAPrivateSocketAndALaterStartHandsItsCommandLineOver) {
    QTemporaryDir tmp;
    SingleInstance first(tmp.path());
    QSignalSpy received(&first, &SingleInstance::received);
    ASSERT_EQ(first.claim({{"+st", "a.txt"}, "/first"}), SingleInstance::Claim::Listening);
    EXPECT_TRUE(first.isListening());
    EXPECT_EQ(first.socketPath(), tmp.filePath(QStringLiteral("vxn.sock")));
    const mode_t mode = ModeOf(first.socketPath());
    EXPECT_TRUE(S_ISSOCK(mode));
    EXPECT_EQ(mode & 0777, 0600u);
    EXPECT_EQ(received.count(), 0); // its own command line stays with it

    const InstanceMessage later{{"+st", "b c.txt", "\xff.bin"}, "/later/folder"};
    EXPECT_EQ(ClaimFromAnotherStart(tmp.path(), later), SingleInstance::Claim::HandedOver);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].value<InstanceMessage>(), later);

    // A plain start with no arguments hands over too: the running one only comes forward.
    EXPECT_EQ(ClaimFromAnotherStart(tmp.path(), {{}, "/"}), SingleInstance::Claim::HandedOver);
    ASSERT_EQ(received.count(), 2);
    EXPECT_TRUE(received[1][0].value<InstanceMessage>().arguments.isEmpty());
}

TEST(SingleInstance, ASocketLeftByACrashIsReplaced) {
    QTemporaryDir tmp;
    {
        // A vxn that ran here before: its lock file stays, its lock went with it.
        SingleInstance earlier(tmp.path());
        ASSERT_EQ(earlier.claim({{}, "/"}), SingleInstance::Claim::Listening);
    }
    const QString socket = tmp.filePath(QStringLiteral("vxn.sock"));
    ASSERT_FALSE(QFile::exists(socket)); // an orderly end takes the socket away
    LeaveStaleSocket(socket);

    SingleInstance next(tmp.path());
    QSignalSpy received(&next, &SingleInstance::received);
    ASSERT_EQ(next.claim({{}, "/"}), SingleInstance::Claim::Listening);
    EXPECT_EQ(ClaimFromAnotherStart(tmp.path(), {{"x"}, "/"}), SingleInstance::Claim::HandedOver);
    EXPECT_EQ(received.count(), 1);
}

TEST(SingleInstance, AStartThatGetsNoAnswerRunsAloneAndLeavesTheSocketToItsOwner) {
    QTemporaryDir tmp;
    SingleInstance running(tmp.path());
    QSignalSpy received(&running, &SingleInstance::received);
    ASSERT_EQ(running.claim({{}, "/"}), SingleInstance::Claim::Listening);
    // Claimed from this thread, the running side's event loop cannot answer: a hung vxn.
    SingleInstance later(tmp.path());
    EXPECT_EQ(later.claim({{"+st", "/a"}, "/"}, 300), SingleInstance::Claim::Alone);
    EXPECT_FALSE(later.isListening());
    EXPECT_TRUE(running.isListening());
    // The socket is still the running one's: the next start reaches it.
    EXPECT_EQ(ClaimFromAnotherStart(tmp.path(), {{"+st", "/b"}, "/"}), SingleInstance::Claim::HandedOver);
    // The start that gave up runs with its own paths, so the running one does not take them too.
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].value<InstanceMessage>().arguments, (QByteArrayList{"+st", "/b"}));
}

TEST(SingleInstance, MalformedOrOversizeInputIsDroppedAndTheServerGoesOn) {
    QTemporaryDir tmp;
    SingleInstance server(tmp.path());
    QSignalSpy received(&server, &SingleInstance::received);
    ASSERT_EQ(server.claim({{}, "/"}), SingleInstance::Claim::Listening);
    const QByteArray valid = InstanceMessage{{"+st", "/a"}, "/"}.encode();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool endWriting; // the peer closes its side after writing
        bool answered;
    };
    const Case cases[] = {
        {"a valid frame", valid, false, true},
        {"text", "+st /etc/shadow\n", false, false},
        {"a frame announcing 4 GiB", QByteArray("VXN1\xff\xff\xff\xf0", 8) + QByteArray(4096, 'x'), false,
         false},
        {"more than one frame holds", valid + valid, false, false},
        {"a frame cut short", valid.chopped(3), true, false},
        {"a frame whose count lies", valid.left(8) + QByteArray("\x7f\0\0\0", 4) + valid.mid(12), false,
         false},
        {"nothing at all", {}, true, false},
    };
    int answered = 0;
    for (const Case& c : cases) {
        RawPeer peer(server.socketPath());
        ASSERT_TRUE(peer.connected()) << c.name;
        peer.send(c.bytes);
        if (c.endWriting)
            peer.endWriting();
        const std::optional<QByteArray> reply = peer.replyUntilClosed();
        ASSERT_TRUE(reply.has_value()) << c.name << ": the connection stayed open";
        EXPECT_EQ(*reply, c.answered ? QByteArray(1, InstanceMessage::kAnswer) : QByteArray()) << c.name;
        answered += c.answered;
        EXPECT_EQ(received.count(), answered) << c.name;
        EXPECT_TRUE(server.isListening()) << c.name;
    }
    EXPECT_EQ(ClaimFromAnotherStart(tmp.path(), {{"+st", "/b"}, "/"}), SingleInstance::Claim::HandedOver);
    EXPECT_EQ(received.count(), answered + 1);
}

TEST(SingleInstance, APeerOfAnotherUserIsRefused) {
    // Own user: the check passes on both ends of a pair; a descriptor that is no socket fails it.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(SingleInstance::peerIsOwnUser(pair[0]));
    EXPECT_TRUE(SingleInstance::peerIsOwnUser(pair[1]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(SingleInstance::peerIsOwnUser(pair[0]));

    if (::geteuid() != 0)
        GTEST_SKIP() << "a peer of another user needs root to be made";
    QTemporaryDir tmp;
    SingleInstance server(tmp.path());
    QSignalSpy received(&server, &SingleInstance::received);
    ASSERT_EQ(server.claim({{}, "/"}), SingleInstance::Claim::Listening);
    // As if the folder's and the socket's rights had been loosened: only the peer check is left.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(server.socketPath()).constData(), 0666), 0);

    const QByteArray frame = InstanceMessage{{"+st", "/etc/shadow"}, "/"}.encode();
    const QByteArray path = QFile::encodeName(server.socketPath());
    struct Case {
        const char* name;
        uid_t uid;
        int expected; // the child's exit: 1 answered, 0 closed without an answer
    };
    const Case cases[] = {{"this user", 0, 1}, {"another user", 65534, 0}};
    int answered = 0;
    for (const Case& c : cases) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only system calls in the child of a threaded process.
            if (c.uid != 0 && (::setgid(c.uid) != 0 || ::setuid(c.uid) != 0))
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::_exit(2);
            if (::send(fd, frame.constData(), std::size_t(frame.size()), MSG_NOSIGNAL) != frame.size())
                ::_exit(0); // already closed on it
            char answer = 0;
            ::_exit(::read(fd, &answer, 1) == 1 && answer == InstanceMessage::kAnswer ? 1 : 0);
        }
        int status = -1;
        const bool ended = PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        ASSERT_TRUE(ended) << c.name;
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.expected) << c.name;
        answered += c.expected;
        EXPECT_EQ(received.count(), answered) << c.name;
    }
}

TEST(SingleInstance, OnlyAPrivateFolderOfOursHoldsTheSocket) {
    QTemporaryDir tmp;
    const QString open = tmp.filePath(QStringLiteral("open")),
                  closed = tmp.filePath(QStringLiteral("closed"));
    const QString link = tmp.filePath(QStringLiteral("link")), file = tmp.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(closed));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    ASSERT_TRUE(QFile::link(closed, link));
    QFile(file).open(QIODevice::WriteOnly);
    const std::pair<QString, bool> cases[] = {{closed, true},
                                              {open, false},
                                              {link, false},
                                              {file, false},
                                              {tmp.filePath(QStringLiteral("none")), false}};
    for (const auto& [folder, isPrivate] : cases)
        EXPECT_EQ(SingleInstance::isPrivateFolder(folder), isPrivate) << folder.toStdString();

    // The runtime folder is taken when it is private, else a private folder of our own in /tmp.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const std::pair<QString, QString> runtime[] = {
        {closed, closed},
        {open, QStringLiteral("/tmp/vxn-%1").arg(::geteuid())},
        {link, QStringLiteral("/tmp/vxn-%1").arg(::geteuid())},
        {QString(), QStringLiteral("/tmp/vxn-%1").arg(::geteuid())},
    };
    for (const auto& [variable, expected] : runtime) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(variable));
        const QString folder = SingleInstance::runtimeFolder();
        EXPECT_EQ(folder, expected) << variable.toStdString();
        EXPECT_TRUE(SingleInstance::isPrivateFolder(folder)) << variable.toStdString();
    }
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);

    // Without a usable folder nothing listens.
    EXPECT_EQ(SingleInstance(QString()).claim({{}, "/"}), SingleInstance::Claim::Alone);
}

} // namespace

} // namespace vxn::shell
