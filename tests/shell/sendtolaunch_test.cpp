#include "engine/journal/journal.h"
#include "tests/support/launchtools.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vxn::shell {

namespace {

// The children of this process named `name`. With this process as subreaper, a program that a
// launcher started and left behind becomes one of them.
QList<pid_t> ChildrenNamed(const QByteArray& name) {
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ..."; comm may hold blanks, so read from the last ')'.
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray comm = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (comm == name && rest.size() > 1 && rest[1].toInt() == getpid())
            found.append(pid);
    }
    return found;
}

void EndChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

QStringList JournalSources(const QString& path) {
    QStringList sources;
    if (!QFileInfo::exists(path))
        return sources;
    for (const auto& e : vxn::Journal(path.toStdString()).journalLoad().entries)
        sources.append(QString::fromStdString(e.source));
    return sources;
}

// The program's environment with private settings, data and runtime folders under `tmp`, and no
// screen.
QProcessEnvironment PrivateEnvironment(const QTemporaryDir& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("data")));
    // Its own socket folder: a vxn of another test or of the user's session is not handed the paths.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

TEST(SendToLaunch, FirstRunMakesAnEntryThatALauncherUsesToPutFilesOnTheList) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) << "gio is needed";
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QTemporaryDir tmp;
    const QProcessEnvironment env = PrivateEnvironment(tmp);
    const QString entry = tmp.filePath(QStringLiteral("data/Thunar/sendto/Vexanor.desktop"));
    const QString journal = tmp.filePath(QStringLiteral("data/VxN/transact.vxn"));

    // First run, started directly.
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VXN_PROGRAM_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    const auto appKey = [&] {
        return QSettings(tmp.filePath(QStringLiteral("config/VxN/VxN.ini")), QSettings::IniFormat)
            .value(QStringLiteral("Settings/App"))
            .toString();
    };
    // The entry is made first, then "App" is written.
    const bool firstRunDone = test::WaitFor([&] { return !appKey().isEmpty(); });
    first.terminate();
    first.waitForFinished();
    ASSERT_TRUE(firstRunDone);
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_EQ(appKey(), QFileInfo(QStringLiteral(VXN_PROGRAM_PATH)).absolutePath());

    QString report;
    EXPECT_EQ(test::RunTool(QStringLiteral("desktop-file-validate"), {entry}, &report), 0)
        << report.toStdString();

    // Files sent through the entry by a real launcher.
    const QStringList files{
        tmp.filePath(QStringLiteral("plain.txt")), tmp.filePath(QStringLiteral("with blank.txt")),
        tmp.filePath(QStringLiteral("q\"uote.txt")), tmp.filePath(QStringLiteral("ünï cödé.txt"))};
    ASSERT_EQ(test::RunTool(QStringLiteral("gio"), QStringList{QStringLiteral("launch"), entry} + files,
                            &report, env),
              0)
        << report.toStdString();
    const bool listed = test::WaitFor([&] { return JournalSources(journal).size() == files.size(); });
    for (pid_t pid : ChildrenNamed("vxn"))
        EndChild(pid);
    ASSERT_TRUE(listed) << JournalSources(journal).join(QLatin1Char('|')).toStdString();
    QStringList sources = JournalSources(journal);
    QStringList expected = files;
    sources.sort();
    expected.sort();
    EXPECT_EQ(sources, expected);
}

TEST(SendToLaunch, TheFileManagerScriptPutsTheSelectionOnTheList) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QTemporaryDir tmp;
    const QProcessEnvironment env = PrivateEnvironment(tmp);
    const QString journal = tmp.filePath(QStringLiteral("data/VxN/transact.vxn"));
    const QStringList scripts{tmp.filePath(QStringLiteral("data/nautilus/scripts/Send to Vexanor")),
                              tmp.filePath(QStringLiteral("config/caja/scripts/Send to Vexanor"))};

    // The first run makes every file manager's entry.
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VXN_PROGRAM_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    const bool made = test::WaitFor(
        [&] { return QFileInfo(scripts[0]).isExecutable() && QFileInfo(scripts[1]).isExecutable(); });
    first.terminate();
    first.waitForFinished();
    ASSERT_TRUE(made);

    // As GNOME Files runs it: in the shown folder, with the selected names relative to it.
    const QString shown = tmp.filePath(QStringLiteral("shown folder"));
    ASSERT_TRUE(QDir().mkpath(shown));
    const QStringList names{QStringLiteral("with blank.txt"), QStringLiteral("q\"uote's.txt"),
                            QStringLiteral("-dash $(x).txt"), QStringLiteral("ünï cödé.txt")};
    QProcess script;
    script.setProcessEnvironment(env);
    script.setWorkingDirectory(shown);
    script.start(scripts[0], names);
    ASSERT_TRUE(script.waitForStarted());
    const bool listed = test::WaitFor([&] { return JournalSources(journal).size() == names.size(); });
    script.terminate();
    script.waitForFinished();
    for (pid_t pid : ChildrenNamed("vxn"))
        EndChild(pid);
    ASSERT_TRUE(listed) << JournalSources(journal).join(QLatin1Char('|')).toStdString();
    QStringList expected;
    for (const QString& n : names)
        expected.append(shown + QLatin1Char('/') + n);
    QStringList sources = JournalSources(journal);
    sources.sort();
    expected.sort();
    EXPECT_EQ(sources, expected);
}

} // namespace

} // namespace vxn::shell
