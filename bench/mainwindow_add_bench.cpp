// Times "Add files to list" with 30,000 files selected in the file pane, the way a user does it:
// the window shown, the files selected, the button clicked, until the event loop is idle again.
// Also times adding the same selection again (all duplicates), "Remove Selected" and "Clear List".
//
// Run: QT_QPA_PLATFORM=offscreen build/bin/mainwindow_add_bench [file count]

#include "engine/journal/journal.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/copylist/copylistview.h"
#include "gui/panes/filepane.h"
#include "gui/window/mainmenus.h"
#include "gui/window/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

using namespace vxn::gui;

namespace {

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs `step`, then lets the window lay out and paint what changed; returns both times.
template <typename Step> void Time(const char* what, Step step) {
    QElapsedTimer timer;
    timer.start();
    step();
    const double work = Milliseconds(timer);
    QApplication::processEvents();
    QApplication::processEvents();
    std::printf("%-40s %9.1f ms (until idle %9.1f ms)\n", what, work, Milliseconds(timer));
}

} // namespace

int main(int argc, char* argv[]) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 30000;

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("source"));
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile f(folder + QStringLiteral("/file%1.dat").arg(i, 6, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }

    vxn::Journal journal(root.filePath(QStringLiteral("transact.vxn")).toStdString());
    MainWindow window(&journal);
    window.show();
    window.setFolder(folder);
    QApplication::processEvents();
    window.filePane()->invertSelection(); // everything selected
    std::printf("%d files in the pane, %d selected\n", window.filePane()->listCount(),
                int(window.filePane()->selectedRows().size()));

    Time("Add files to list (new entries)", [&] { window.addButton()->click(); });
    std::printf("  list: %s; journal entries: %zu\n", qPrintable(window.copyList()->summary()),
                journal.journalLoad().entries.size());
    // The button works in standard mode only.
    window.setDockMode(false);
    Time("Add files to list (all on the list)", [&] { window.addButton()->click(); });
    Time("Remove Selected", [&] { window.menus().removeSelected->trigger(); });
    window.setDockMode(false);
    Time("Add files to list again", [&] { window.addButton()->click(); });
    Time("Clear List", [&] { window.menus().clearList->trigger(); });

    // Where the time of the first add goes: the list without a journal, and the journal save alone.
    QStringList paths;
    std::vector<std::string> sources;
    for (int i = 0; i < files; ++i) {
        paths.append(folder + QStringLiteral("/file%1.dat").arg(i, 6, 10, QLatin1Char('0')));
        sources.push_back(paths.back().toStdString());
    }
    vxn::CopyQueue bareQueue(nullptr, CopyListModel::queueOptions());
    CopyListModel bare(bareQueue);
    Time("  list model alone (no view, no journal)",
         [&] { bare.addPaths(paths, 0, CopyListModel::AddMode::AddCheckedAndRecord); });
    journal.journalClearAndSave();
    journal.flush();
    // The window saves on the journal's writer thread: the save is over once flush() returns.
    Time("  journal save alone", [&] {
        journal.journalAddSources(sources);
        journal.flush();
    });
    return 0;
}
