#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vxn::test {

// Runs a tool found on PATH and waits for it; returns its exit code, -1 when it could not run.
inline int RunTool(const QString& tool, const QStringList& arguments, QString* output = nullptr,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return -1;
    // Output goes to a file, not a pipe: a program the tool starts and leaves running inherits it,
    // and would die writing to a pipe closed behind it.
    QTemporaryFile log;
    if (!log.open())
        return -1;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(log.fileName(), QIODevice::Append);
    p.start(program, arguments);
    if (!p.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromUtf8(log.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Waits up to `ms` for `done` to hold, polling.
template <typename F> bool WaitFor(F done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Starts `program` with exactly these argument bytes (QProcess would encode text) and environment.
// Returns the child's id, -1 when it could not start.
inline pid_t SpawnWithBytes(const QByteArray& program, const QByteArrayList& arguments,
                            const QProcessEnvironment& env) {
    QByteArrayList envText;
    for (const QString& entry : env.toStringList())
        envText.append(entry.toLocal8Bit());
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : arguments)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const QByteArray& e : envText)
        envp.push_back(const_cast<char*>(e.constData()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Waits up to `ms` for the child to end; true with its wait status in `status` when it did.
inline bool WaitForExit(pid_t pid, int ms, int* status) {
    QDeadlineTimer deadline(ms);
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

} // namespace vxn::test
