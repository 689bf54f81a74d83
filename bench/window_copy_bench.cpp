// Copies one file through the real main window, as a user's Copy press does, and reports the time;
// or, with --seconds, copies for that long under a speed limit and reports the speed it held. With
// --ticks it also reports the spacing of the window's 500 ms progress ticks (SOURCE may be a folder).
// Usage: window_copy_bench SOURCE TARGET_FOLDER [--show] [--block-size N] [--limit KBPS] [--seconds S]
//        [--ticks]

#include "engine/copy/copysession.h"
#include "engine/journal/journal.h"
#include "gui/batch/batchcontroller.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/window/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vxn::gui;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: window_copy_bench SOURCE TARGET_FOLDER [--show] [--block-size N] "
                             "[--limit KBPS] [--seconds S] [--ticks]\n");
        return 2;
    }
    const auto option = [&](const char* name, int fallback) {
        const int i = int(args.indexOf(QLatin1String(name)));
        return i > 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int blockSize = option("--block-size", 512);
    const int limit = option("--limit", 0);
    const int seconds = option("--seconds", 0);

    QTemporaryDir data;
    vxn::Journal journal(data.filePath(QStringLiteral("transact.vxn")).toStdString());
    MainWindow window(&journal);
    if (args.contains(QStringLiteral("--show")))
        window.show();
    for (int position = 1; position <= 6; ++position)
        if (vxn::kBlockSizes[std::size_t(position - 1)] == blockSize)
            window.chooseBlockSize(position);
    window.setTargetFolder(args[2]);
    window.copyList()->add(args[1], 0, CopyListModel::AddMode::AddCheckedAndRecord);
    window.setDockMode(true);
    vxn::CopySession& session = window.batch()->session();
    session.speedBudget().setBudget(std::int64_t(limit) * 512);

    QElapsedTimer clock;
    std::int64_t bytesAtStart = 0;
    // Milliseconds between the window's ticks: each is handled on the window's thread, so a thread
    // held up by the copy shows as a long gap.
    std::vector<qint64> gaps;
    qint64 lastTick = -1;
    if (args.contains(QStringLiteral("--ticks")))
        QObject::connect(window.batch()->progressTimer(), &QTimer::timeout, &app, [&] {
            const qint64 now = clock.elapsed();
            if (lastTick >= 0)
                gaps.push_back(now - lastTick);
            lastTick = now;
        });
    QObject::connect(window.batch(), &BatchController::finished, &app, [&] {
        std::printf("copy took %.3f s\n", clock.elapsed() / 1000.0);
        if (!gaps.empty()) {
            std::sort(gaps.begin(), gaps.end());
            const auto within =
                std::count_if(gaps.begin(), gaps.end(), [](qint64 g) { return g >= 400 && g <= 600; });
            std::printf(
                "ticks: %zu gaps, median %lld ms, min %lld ms, max %lld ms, %lld within 500 +- 100 ms\n",
                gaps.size(), (long long)gaps[gaps.size() / 2], (long long)gaps.front(),
                (long long)gaps.back(), (long long)within);
        }
        app.quit();
    });
    if (seconds > 0) {
        // Measure from the first tick on, so that starting the copy is not counted.
        QTimer::singleShot(500, &app, [&] {
            bytesAtStart = session.progress().BytesDone.load();
            clock.restart();
            QTimer::singleShot(seconds * 1000, &app, [&] {
                const double kbps = double(session.progress().BytesDone.load() - bytesAtStart) / 1024.0 /
                                    (clock.elapsed() / 1000.0);
                std::printf("held %.1f KB/s for a limit of %d KB/s (%.2f%%)\n", kbps, limit,
                            100.0 * kbps / limit);
                window.copyButton()->click(); // Stop!
            });
        });
    }
    QTimer::singleShot(0, &app, [&] {
        clock.start();
        window.copyButton()->click();
    });
    return app.exec();
}
