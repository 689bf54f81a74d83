#include "platform/systemlauncher.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace vxn::platform {

bool SystemLauncher::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool SystemLauncher::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

Launcher::RunResult SystemLauncher::run(const QString& program, const QStringList& arguments, int timeoutMs) {
    RunResult result;
    QProcess process;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);

    process.start(program, arguments);
    if (!process.waitForStarted())
        return result;
    result.started = true;
    // A tool that asks questions on its standard input (a user name, a password) reads end-of-file
    // and gives up, instead of waiting for an answer that never comes.
    process.closeWriteChannel();
    if (process.state() != QProcess::NotRunning) {
        timeout.start(timeoutMs);
        // Paint events go on, so the window is redrawn; clicks and keys wait until the tool ends.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString SystemLauncher::findExecutable(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

} // namespace vxn::platform
