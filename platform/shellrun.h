#pragma once

class QString;
class QUrl;

namespace vxn::platform {

class Launcher;

// The shell's result convention, kept for the callers that look at it: 32 or more means the
// desktop took the request, anything below means it failed.
constexpr int kShellRunFailed = 2;
constexpr int kShellRunSucceeded = 42;

// Hands a file, folder, web or mail address to the desktop's default handler and returns a result
// in the shell's convention. How the opened window is shown is the desktop's choice.
int ShellRun(Launcher& launcher, const QUrl& target);

// A local path as an address for ShellRun. A relative path counts from the current folder; a
// trailing separator is kept.
QUrl LocalTarget(const QString& path);

} // namespace vxn::platform
