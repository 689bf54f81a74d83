#pragma once

#include "platform/launcher.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <functional>

namespace vxn::gui {

// Records every launch instead of opening anything. Programs "start" unless named in `missing`;
// runs answer from `runResults` (by the arguments joined with blanks), else succeed with no output.
class FakeLauncher : public platform::Launcher {
  public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return openSucceeds;
    }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        if (missing.contains(program))
            return false;
        started.append({program, arguments});
        return true;
    }
    RunResult run(const QString& program, const QStringList& arguments, int) override {
        runs.append({program, arguments});
        if (whileRunning)
            whileRunning();
        const QString key = arguments.join(QLatin1Char(' '));
        if (runResults.contains(key))
            return runResults.value(key);
        RunResult ok;
        ok.started = ok.finished = true;
        ok.exitCode = 0;
        return ok;
    }
    QString findExecutable(const QString& name) override { return onPath.value(name); }

    static RunResult failed(const QString& errorOutput, int exitCode = 2) {
        RunResult r;
        r.started = r.finished = true;
        r.exitCode = exitCode;
        r.errorOutput = errorOutput;
        return r;
    }

    QList<QUrl> opened;
    QList<Start> started;
    QList<Start> runs;
    bool openSucceeds = true;
    QStringList missing;
    QHash<QString, RunResult> runResults;
    QHash<QString, QString> onPath; // program name -> full path
    std::function<void()> whileRunning;
};

} // namespace vxn::gui
