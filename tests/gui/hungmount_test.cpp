// The window over a mount that stops answering: it starts, stays responsive and shows the mount as
// unavailable; no call that can hang runs on its thread.

#include "engine/journal/journal.h"
#include "gui/panes/driveselector.h"
#include "gui/panes/filepane.h"
#include "gui/panes/folderpane.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/hangingmount.h"
#include "tests/gui/scriptedprompt.h"
#include "tests/gui/testfiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

// Releases the mount's blocked calls if the test has not finished within a generous time, so that a
// window stuck on the mount ends in a failure instead of waiting forever.
class Watchdog {
  public:
    explicit Watchdog(HangingMount& mount)
        : m_thread([this, &mount] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(40), [this] { return m_finished; })) {
                  m_hadToRelease = true;
                  mount.release();
              }
          }) {}
    ~Watchdog() { finish(); }
    // Stops the watch; true when it had to release the mount.
    bool finish() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_hadToRelease;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_hadToRelease{false};
    std::thread m_thread;
};

TEST(HungMountTest, TheWindowStartsAndStaysResponsiveWhileAMountHangs) {
    QTemporaryDir tmp;
    HangingMount mount(tmp.path(), QStringLiteral("all"));
    if (!mount.available())
        GTEST_SKIP() << mount.why().toStdString();
    const QString hung = mount.mountPoint();
    const QString home = tmp.filePath(QStringLiteral("home"));
    MakeFiles(home, {"a.txt"});
    Watchdog watchdog(mount);

    vxn::Journal journal(tmp.filePath(QStringLiteral("transact.vxn")).toStdString());
    ScriptedPrompt prompt;
    {
        // The real drive list, which holds the hung mount.
        MainWindow window(&journal, &prompt);
        window.show();
        ASSERT_TRUE(window.setFolder(home));
        DriveSelector* drives = window.driveSelector();
        const int index = drives->findData(hung);
        ASSERT_GE(index, 0) << "the mount is not in the drive list";

        // Its label never comes: after a while it shows as unavailable.
        EXPECT_TRUE(
            WaitFor([&] { return drives->itemText(index).endsWith(QStringLiteral("[unavailable]")); }, 20000))
            << drives->itemText(index).toStdString();
        EXPECT_TRUE(drives->awaitingDetails(hung));

        // Picking it cannot list it: the panes stay and the selector goes back, as for a drive that is
        // not ready.
        drives->setCurrentIndex(index);
        EXPECT_EQ(window.folder(), home);
        EXPECT_EQ(window.filePane()->path(), home);
        EXPECT_NE(window.drive(), hung);
        EXPECT_FALSE(window.setFolder(hung));
        EXPECT_FALSE(window.filePane()->setPath(hung));
        window.refresh();
        EXPECT_EQ(window.folder(), home);

        // A row whose source is on it is shown at once: it is looked at beside the window.
        window.copyList()->add(hung + QStringLiteral("/album"), -1, CopyListModel::AddMode::AddOnly);
        const QModelIndex row = window.copyList()->index(0);
        (void)window.copyList()->data(row, Qt::DecorationRole);
        EXPECT_EQ(window.copyList()->data(row, Qt::DisplayRole).toString(), hung + QStringLiteral("/album"));
        // The hung row holds one of the looking threads; a folder row shown after it is still counted.
        window.copyList()->add(home, 0, CopyListModel::AddMode::AddOnly);
        const QModelIndex folderRow = window.copyList()->index(0);
        (void)window.copyList()->data(folderRow, Qt::DecorationRole);
        EXPECT_TRUE(WaitFor(
            [&] {
                return window.copyList()->data(folderRow, Qt::DisplayRole).toString().endsWith(u"(1 file)");
            },
            5000))
            << window.copyList()->data(folderRow, Qt::DisplayRole).toString().toStdString();

        // The event loop still turns.
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        EXPECT_TRUE(WaitFor([&] { return fired; }));
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_FALSE(watchdog.finish()) << "the window's thread waited for the hung mount";
    EXPECT_TRUE(mount.signalled(QStringLiteral("statfs")) || mount.signalled(QStringLiteral("getattr")));
}

} // namespace

} // namespace vxn::gui
