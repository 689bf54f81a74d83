/*
 * Mounts, unmounts and lists network locations by running gio through a Launcher, which tests can
 * replace. mount and unmount give an empty text on success and otherwise a message for the user
 * built by Explain. mountedLocations runs "gio mount -l" and hands its output to parseMountList.
 * Every run shares the kTimeoutMs limit.
 */
#include "platform/networkdrives.h"

#include "platform/launcher.h"

#include <QRegularExpression>

namespace vxn::platform {

namespace {

const QString kGio = QStringLiteral("gio");

// Checked in order: could not start, timed out, then gio's own trimmed error text, and only when
// that is empty the exit code.
QString Explain(const Launcher::RunResult& result, const QString& location) {
    if (!result.started)
        return NetworkDrives::tr("The program \"gio\" (package libglib2.0-bin) is needed for network drives "
                                 "and could not be started.");
    if (!result.finished)
        return NetworkDrives::tr("%1 did not answer within %2 seconds.")
            .arg(location)
            .arg(NetworkDrives::kTimeoutMs / 1000);
    const QString said = result.errorOutput.trimmed();
    return said.isEmpty() ? NetworkDrives::tr("gio ended with code %1.").arg(result.exitCode) : said;
}

} // namespace

bool NetworkDrives::isLocation(const QString& text) {
    static const QRegularExpression kLocation(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://\\S"));
    return kLocation.match(text.trimmed()).hasMatch();
}

QString NetworkDrives::mount(Launcher& launcher, const QString& location) {
    // "--" ends gio's options: a location is never read as one.
    const auto result =
        launcher.run(kGio, {QStringLiteral("mount"), QStringLiteral("--"), location}, kTimeoutMs);
    return result.succeeded() ? QString() : Explain(result, location);
}

QString NetworkDrives::unmount(Launcher& launcher, const QString& location) {
    const auto result = launcher.run(
        kGio, {QStringLiteral("mount"), QStringLiteral("-u"), QStringLiteral("--"), location}, kTimeoutMs);
    return result.succeeded() ? QString() : Explain(result, location);
}

QStringList NetworkDrives::mountedLocations(Launcher& launcher) {
    const auto result = launcher.run(kGio, {QStringLiteral("mount"), QStringLiteral("-l")}, kTimeoutMs);
    // A failed run gives an empty list, the same as no mounts.
    return result.succeeded() ? parseMountList(result.output) : QStringList();
}

QStringList NetworkDrives::parseMountList(const QString& output) {
    static const QRegularExpression kMount(QStringLiteral("^\\s*Mount\\(\\d+\\):.* -> (\\S+)\\s*$"));
    QStringList locations;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const auto match = kMount.match(line);
        if (!match.hasMatch())
            continue;
        const QString location = match.captured(1);
        // Local mounts and repeats are dropped; the first occurrence keeps its place.
        if (location.startsWith(QLatin1String("file:")) || locations.contains(location))
            continue;
        locations.append(location);
    }
    return locations;
}

} // namespace vxn::platform
