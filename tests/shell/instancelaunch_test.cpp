// The real vxn program started while it runs: the later start hands its paths over and ends.

#include "engine/journal/journal.h"
#include "tests/support/launchtools.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace vxn::shell {

namespace {

// Private home, settings, data and runtime folders for the runs of one test.
class InstanceLaunch : public ::testing::Test {
  protected:
    InstanceLaunch() {
        QDir().mkpath(home());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), home());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tmp.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Not a first run: no Send To entry is made.
        QSettings s(m_tmp.filePath(QStringLiteral("config/VxN/VxN.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Settings/App"), m_tmp.path());
    }
    ~InstanceLaunch() override {
        for (const pid_t pid : m_running) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

    QString home() const { return m_tmp.filePath(QStringLiteral("home")); }
    QString runtime() const { return m_tmp.filePath(QStringLiteral("run")); }
    QString socketPath() const { return runtime() + QStringLiteral("/vxn.sock"); }
    QByteArray bytes(const QByteArray& name) const { return QFile::encodeName(m_tmp.path()) + '/' + name; }

    std::vector<std::string> journal() const {
        const QString path = m_tmp.filePath(QStringLiteral("data/VxN/transact.vxn"));
        std::vector<std::string> sources;
        if (QFile::exists(path))
            for (const auto& e : vxn::Journal(path.toStdString()).journalLoad().entries)
                sources.push_back(e.source);
        std::sort(sources.begin(), sources.end());
        return sources;
    }
    bool journalHolds(std::vector<std::string> wanted) const {
        std::sort(wanted.begin(), wanted.end());
        return journal() == wanted;
    }

    pid_t launch(const QByteArrayList& arguments) {
        const pid_t pid = test::SpawnWithBytes(QByteArray(VXN_PROGRAM_PATH), arguments, m_env);
        EXPECT_GT(pid, 0);
        if (pid > 0)
            m_running.push_back(pid);
        return pid;
    }
    // Waits for the program to end (generously: it is never timed); its wait status, -1 if it ran on.
    int ended(pid_t pid) {
        int status = 0;
        if (!test::WaitForExit(pid, 60000, &status))
            return -1;
        m_running.erase(std::remove(m_running.begin(), m_running.end(), pid), m_running.end());
        return status;
    }
    bool runs(pid_t pid) const {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == 0;
    }

    QTemporaryDir m_tmp;
    QProcessEnvironment m_env;
    std::vector<pid_t> m_running;
};

TEST_F(InstanceLaunch, ALaterStartHandsItsPathsToTheRunningProgramAndEnds) {
    const std::string first = bytes("first.txt").toStdString();
    const pid_t running = launch({"+st", bytes("first.txt")});
    ASSERT_TRUE(test::WaitFor([&] { return journalHolds({first}); }, 30000));

    // Started in another folder with a relative path, as a file manager's script does.
    const QString there = m_tmp.filePath(QStringLiteral("there"));
    ASSERT_TRUE(QDir().mkpath(there));
    QProcess later;
    later.setProcessEnvironment(m_env);
    later.setWorkingDirectory(there);
    later.start(QStringLiteral(VXN_PROGRAM_PATH), {QStringLiteral("+st"), QStringLiteral("second file.txt")});
    ASSERT_TRUE(later.waitForFinished(60000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    const std::string second = (there + QStringLiteral("/second file.txt")).toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return journalHolds({first, second}); }, 30000));

    // A plain start only brings the running window forward.
    const pid_t plain = launch({});
    const int plainStatus = ended(plain);
    ASSERT_TRUE(WIFEXITED(plainStatus));
    EXPECT_EQ(WEXITSTATUS(plainStatus), 0);
    EXPECT_TRUE(runs(running));

    // An orderly end takes the socket away.
    ::kill(running, SIGTERM);
    const int status = ended(running);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(QFile::exists(socketPath()));
    EXPECT_TRUE(journalHolds({first, second}));
}

TEST_F(InstanceLaunch, ASocketLeftByACrashDoesNotBlockTheNextStart) {
    const pid_t crashed = launch({"+st", bytes("one.txt")});
    ASSERT_TRUE(test::WaitFor([&] { return !journal().empty(); }, 30000));
    ::kill(crashed, SIGKILL);
    ended(crashed);
    ASSERT_TRUE(QFile::exists(socketPath()));

    // The next start lists its path itself, and listens: a later one hands over to it.
    const pid_t next = launch({"+st", bytes("two.txt")});
    ASSERT_TRUE(test::WaitFor([&] { return journal().size() == 2; }, 30000));
    const pid_t later = launch({"+st", bytes("three.txt")});
    const int status = ended(later);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(test::WaitFor(
        [&] {
            return journalHolds({bytes("one.txt").toStdString(), bytes("two.txt").toStdString(),
                                 bytes("three.txt").toStdString()});
        },
        30000));
    EXPECT_TRUE(runs(next));
}

TEST_F(InstanceLaunch, TwoStartsAtTheSameMomentEndWithOneProgram) {
    const pid_t a = launch({"+st", bytes("a.txt")});
    const pid_t b = launch({"+st", bytes("b.txt")});
    // One of them hands over to the other and ends.
    pid_t gone = -1;
    int status = 0;
    ASSERT_TRUE(test::WaitFor(
        [&] {
            for (const pid_t pid : {a, b})
                if (::waitpid(pid, &status, WNOHANG) == pid)
                    gone = pid;
            return gone > 0;
        },
        60000));
    m_running.erase(std::remove(m_running.begin(), m_running.end(), gone), m_running.end());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const pid_t survivor = gone == a ? b : a;
    EXPECT_TRUE(test::WaitFor(
        [&] {
            return journalHolds({bytes("a.txt").toStdString(), bytes("b.txt").toStdString()});
        },
        30000));
    EXPECT_TRUE(runs(survivor));
    // The survivor is the one that listens.
    const pid_t later = launch({});
    const int laterStatus = ended(later);
    ASSERT_TRUE(WIFEXITED(laterStatus));
    EXPECT_EQ(WEXITSTATUS(laterStatus), 0);
}

} // namespace

} // namespace vxn::shell
