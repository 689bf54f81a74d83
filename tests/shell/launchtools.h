#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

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
template <typename F>
bool WaitFor(F done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
