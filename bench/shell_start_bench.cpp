// Times a start of the program with many pending copies in the journal: from the start-up (program
// values, journal load) through the window's load (options, restored list) until the window is shown
// with the list filled in and the event loop is idle. Each run uses fresh private folders.
//
// Run: QT_QPA_PLATFORM=offscreen build/bin/shell_start_bench [pending copies] [runs]
// (under a real display, unset QT_QPA_PLATFORM to include the window system's share)
//      build/bin/shell_start_bench --write <data folder> [pending copies]
// only writes such a journal into <data folder>/VxN/ (bench/shell_start_bench.sh times the real
// program with it).

#include "engine/journal/journalrecord.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/window/mainwindow.h"
#include "platform/shellenvironment.h"
#include "shell/appshell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace vxn::platform;
using namespace vxn::shell;

namespace {

std::vector<std::uint8_t> JournalBytes(int pending) {
    vxn::JournalRecord record;
    for (int i = 0; i < pending; ++i)
        record.entries.push_back(
            {"/home/user/Videos/holiday " + std::to_string(i) + "/clip-" + std::to_string(i) + ".mp4",
             i % 3 == 0 ? "/media/backup/clip-" + std::to_string(i) + ".mp4" : ""});
    return vxn::EncodeJournal(record);
}

bool WriteJournal(const QString& dataFolder, const std::vector<std::uint8_t>& bytes) {
    QDir().mkpath(dataFolder);
    QFile journal(dataFolder + QStringLiteral("/transact.vxn"));
    if (!journal.open(QIODevice::WriteOnly))
        return false;
    return journal.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
           qint64(bytes.size());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 2 && std::string(argv[1]) == "--write") {
        const int pending = argc > 3 ? std::atoi(argv[3]) : 10000;
        return WriteJournal(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/VxN"), JournalBytes(pending))
                   ? 0
                   : 1;
    }
    QApplication app(argc, argv);
    const int pending = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::vector<std::uint8_t> bytes = JournalBytes(pending);

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir tmp;
        ShellEnvironment env;
        env.programPath = QCoreApplication::applicationFilePath();
        env.homeFolder = tmp.filePath(QStringLiteral("home"));
        env.configHome = tmp.filePath(QStringLiteral("config"));
        env.dataHome = tmp.filePath(QStringLiteral("data"));
        env.trayAvailable = [] { return false; };
        QDir().mkpath(env.homeFolder);
        if (!WriteJournal(env.dataFolder(), bytes))
            return 1;
        // Not the first run: no Send To entry is written.
        QSettings(env.settingsFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/App"), env.homeFolder);

        QElapsedTimer timer;
        timer.start();
        AppShell shell(env, QByteArrayList{});
        shell.start();
        QApplication::processEvents();
        QApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const int listed = shell.window()->copyList()->count();
        std::printf("run %d: %8.1f ms, %d entries listed, window %s, %s mode\n", run + 1, ms, listed,
                    shell.window()->isVisible() ? "shown" : "hidden",
                    shell.window()->isDockMode() ? "dock" : "standard");
        if (listed != pending)
            return 1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "start with %d pending copies: median %.1f ms, best %.1f ms, worst %.1f ms (goal: under 2000 ms)\n",
        pending, times[times.size() / 2], times.front(), times.back());
    return 0;
}
