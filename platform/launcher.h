#pragma once

#include <QString>
#include <QStringList>

class QUrl;

namespace vxn::platform {

// Everything the window hands to the desktop or to other programs goes through this interface, so
// that tests can watch the launches instead of opening real applications.
class Launcher {
  public:
    // The end of a program run to completion.
    struct RunResult {
        bool started = false;  // false: the program could not be started at all
        bool finished = false; // false: it was stopped after running too long
        int exitCode = -1;
        QString output;      // standard output
        QString errorOutput; // standard error
        bool succeeded() const { return started && finished && exitCode == 0; }
    };

    virtual ~Launcher() = default;
    // Opens a file, folder, web or mail address with the desktop's default handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program on its own, without waiting for it. `arguments` reach it one by one.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Runs a program to its end (at most `timeoutMs`), keeping the event loop turning meanwhile.
    virtual RunResult run(const QString& program, const QStringList& arguments, int timeoutMs) = 0;
    // The full path of a program found on PATH, empty when there is none.
    virtual QString findExecutable(const QString& name) = 0;
};

} // namespace vxn::platform
