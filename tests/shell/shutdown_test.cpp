// The real vxn program ended from outside: by SIGTERM and SIGHUP, and while a copy hangs in a read
// on a mount that stopped answering. Also names that are not UTF-8 on its command line.

#include "engine/journal/journal.h"
#include "tests/gui/hangingmount.h"
#include "tests/support/launchtools.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace vxn::shell {

namespace {

std::string ReadBytes(const QByteArray& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const QByteArray& path, const std::string& data) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << data;
}

bool ExistsBytes(const QByteArray& path) {
    return ::access(path.constData(), F_OK) == 0;
}

// The program has ended from its side: its main thread is gone (a thread still inside a read of a
// FUSE file system that was sent to it stays until the file system answers; the kernel gives no
// way around that), or the whole process is.
bool MainThreadEnded(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("State:"))
            return line.contains("Z (zombie)") || line.contains("X (dead)");
    return true;
}

// A private home, settings, data and runtime folder for one run of vxn.
class ProgramRun : public ::testing::Test {
  protected:
    ProgramRun() {
        QDir().mkpath(home());
        QDir().mkpath(out());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), home());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tmp.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("data")));
        // Its own socket folder: a vxn of another test or of the user's session is not handed the paths.
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_tmp.path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Not a first run: no Send To entry is made.
        setting(QStringLiteral("App"), m_tmp.path());
        setting(QStringLiteral("Outpath"), out());
    }
    ~ProgramRun() override {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    QString home() const { return m_tmp.filePath(QStringLiteral("home")); }
    QString out() const { return m_tmp.filePath(QStringLiteral("out")); }
    QByteArray bytes(const QByteArray& name) const { return QFile::encodeName(m_tmp.path()) + '/' + name; }
    QString settingsFile() const { return m_tmp.filePath(QStringLiteral("config/VxN/VxN.ini")); }
    QString journalPath() const { return m_tmp.filePath(QStringLiteral("data/VxN/transact.vxn")); }

    void setting(const QString& key, const QString& value) {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Settings/") + key, value);
    }
    bool hasSetting(const QString& key) const {
        QSettings s(settingsFile(), QSettings::IniFormat);
        return s.contains(QStringLiteral("Settings/") + key);
    }
    std::vector<vxn::JournalEntry> journal() const {
        if (!QFile::exists(journalPath()))
            return {};
        return vxn::Journal(journalPath().toStdString()).journalLoad().entries;
    }

    void launch(const QByteArrayList& arguments) {
        m_pid = test::SpawnWithBytes(QByteArray(VXN_PROGRAM_PATH), arguments, m_env);
        ASSERT_GT(m_pid, 0);
    }
    // Waits for the program to end (generously: it is never timed); its wait status.
    int ended() {
        int status = 0;
        EXPECT_TRUE(test::WaitForExit(m_pid, 60000, &status)) << "vxn did not end";
        m_pid = -1;
        return status;
    }

    QTemporaryDir m_tmp;
    QProcessEnvironment m_env;
    pid_t m_pid = -1;
};

TEST_F(ProgramRun, TerminationSignalsCloseTheProgramAsItsWindowDoes) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        QFile::remove(journalPath());
        QSettings(settingsFile(), QSettings::IniFormat).remove(QStringLiteral("Settings/Hidden"));
        const QByteArray pending = bytes("pending.txt");
        launch({"+st", pending});
        // The path is recorded once the window has loaded, so the program is up and listening.
        ASSERT_TRUE(test::WaitFor([&] { return !journal().empty(); }, 30000)) << signal;
        ::kill(m_pid, signal);
        const int status = ended();
        ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
        // The shutdown saved the options and left the pending copy for the next start.
        EXPECT_TRUE(hasSetting(QStringLiteral("Hidden"))) << signal;
        const auto entries = journal();
        ASSERT_EQ(entries.size(), 1u) << signal;
        EXPECT_EQ(entries[0].source, pending.toStdString()) << signal;
    }
}

TEST_F(ProgramRun, ATerminationSignalWhileTheQuestionWaitsEndsAtOnceAndTouchesNothing) {
    setting(QStringLiteral("Autostart"), QStringLiteral("True"));
    setting(QStringLiteral("Autoclose"), QStringLiteral("False"));
    const QByteArray source = bytes("film.mkv");
    WriteBytes(source, std::string(100000, 'n'));
    const QByteArray target = QFile::encodeName(out()) + "/film.mkv";
    WriteBytes(target, "the user's film");
    launch({"+st", source});
    // The batch writes the target into the journal before it asks.
    ASSERT_TRUE(test::WaitFor(
        [&] {
            const auto entries = journal();
            return !entries.empty() && !entries[0].target.empty();
        },
        30000));
    QThread::msleep(500); // the question is open by now
    ::kill(m_pid, SIGTERM);
    const int status = ended();
    ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy waiting at the question was given up instead of stopped";
    EXPECT_EQ(ReadBytes(target), "the user's film");
    EXPECT_FALSE(ExistsBytes(target + ".vx"));
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(ProgramRun, ANameThatIsNotUtf8IsCopiedUnderItsOwnBytes) {
    setting(QStringLiteral("Autostart"), QStringLiteral("True"));
    setting(QStringLiteral("Autoclose"), QStringLiteral("True"));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("src")));
    const QByteArray latin1 = bytes("src/caf\xe9.txt"); // Latin-1: not valid UTF-8
    WriteBytes(latin1, "latin-1 name");
    launch({"+st", latin1});
    const int status = ended();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(QFile::encodeName(out()) + "/caf\xe9.txt"), "latin-1 name");
    EXPECT_TRUE(journal().empty()); // copied, so no longer pending (and no look-alike entry left)
}

TEST_F(ProgramRun, ClosingWhileAReadHangsSavesWhatWasDoneAndEndsWithAFailure) {
    gui::HangingMount mount(m_tmp.filePath(QStringLiteral("fuse")), QStringLiteral("read"));
    if (!mount.available())
        GTEST_SKIP() << mount.why().toStdString();
    setting(QStringLiteral("Autostart"), QStringLiteral("True"));
    setting(QStringLiteral("Autoclose"), QStringLiteral("False"));
    const QByteArray small = bytes("small.txt");
    WriteBytes(small, "small and done");
    const QByteArray hanging = QFile::encodeName(mount.mountPoint()) + "/hang.bin";
    // Each path goes on top: small.txt is copied first, then hang.bin's read hangs.
    launch({"+st", hanging, small});
    ASSERT_TRUE(test::WaitFor([&] { return mount.signalled(QStringLiteral("read")); }, 30000));

    ::kill(m_pid, SIGTERM);
    EXPECT_TRUE(test::WaitFor([&] { return MainThreadEnded(m_pid); }, 60000)) << "vxn did not end";
    // Only now may the read fail, so that the copy's thread can go too.
    mount.release();
    const int status = ended();
    ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_NE(WEXITSTATUS(status), 0) << "a copy was abandoned, yet the exit status says all went well";

    // The file completed before the hang has its name; the hung one is pending with its target.
    const QByteArray target = QFile::encodeName(out());
    EXPECT_EQ(ReadBytes(target + "/small.txt"), "small and done");
    EXPECT_FALSE(ExistsBytes(target + "/small.txt.vx"));
    EXPECT_EQ(journal(), (std::vector<vxn::JournalEntry>{
                             {hanging.toStdString(), (target + "/hang.bin").toStdString()}}));
}

} // namespace

} // namespace vxn::shell
