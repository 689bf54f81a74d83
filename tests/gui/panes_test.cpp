/*
 * Exercises three pane widgets against real temporary folders: FilePane listing, filtering,
 * refresh, selection and following the disk; FolderPane showing ancestors then subfolders and
 * opening the highlighted row; and DriveSelector mapping paths to mount points through an injected
 * drive list. The FilePane fixture builds a folder whose visible files, dot file, subfolder and
 * FIFO give each filter combination a distinct listing. Tests that expect watcher-driven updates
 * poll with WaitFor, and failure tests check that path, names and pathChanged counts stay as they
 * were.
 */
#include "gui/panes/driveselector.h"
#include "gui/panes/filepane.h"
#include "gui/panes/folderpane.h"
#include "tests/gui/testfiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

// Returns the pane's current listing after its filters; the expectations below show it holds files
// only, sorted ignoring case.
QStringList Names(const FilePane& pane) {
    return pane.names();
}

class FilePaneTest : public ::testing::Test {
  protected:
    // The folder ends up with three visible files, one dot file, a subfolder and a named pipe, so
    // every filter combination in the tests yields a different name list.
    void SetUp() override {
        m_folder = m_dir.filePath(QStringLiteral("f"));
        MakeFiles(m_folder, {"b.txt", "A.txt", "c.doc", ".hidden"});
        QDir().mkpath(m_folder + QStringLiteral("/sub"));
        // A FIFO is neither a regular file nor a folder; the setup stops here if the filesystem
        // cannot create one, since the filter cases depend on it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(m_folder + QStringLiteral("/pipe")).constData(), 0600), 0);
    }

    // Declared before m_pane, so the pane is destroyed before the temporary tree is removed.
    QTemporaryDir m_dir;
    QString m_folder;
    FilePane m_pane;
};

TEST_F(FilePaneTest, ListsFilesOnlySortedWithTheFiltersDecidingHiddenAndSystemFiles) {
    struct Case {
        bool hidden;
        bool system;
        QStringList names;
    };
    // All four hidden/system combinations; "sub" never appears, ".hidden" needs the hidden flag
    // and "pipe" needs the system flag, while "A.txt" sorting before "b.txt" shows case is
    // ignored.
    const Case cases[] = {
        {true, true, {".hidden", "A.txt", "b.txt", "c.doc", "pipe"}},
        {false, false, {"A.txt", "b.txt", "c.doc"}},
        {true, false, {".hidden", "A.txt", "b.txt", "c.doc"}},
        {false, true, {"A.txt", "b.txt", "c.doc", "pipe"}},
    };
    // The path is set once, so each filter toggle must re-filter the existing listing without
    // another setPath.
    ASSERT_TRUE(m_pane.setPath(m_folder));
    for (const Case& c : cases) {
        m_pane.setShowHidden(c.hidden);
        m_pane.setShowSystem(c.system);
        EXPECT_EQ(Names(m_pane), c.names) << c.hidden << c.system;
    }
}

// A bound Unix-domain socket leaves a socket entry on disk, which the pane must treat like the
// FIFO: listed only while system files are shown.
TEST_F(FilePaneTest, SocketsCountAsSystemFiles) {
    const QString socketPath = m_folder + QStringLiteral("/sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray raw = QFile::encodeName(socketPath);
    // sun_path needs room for the path plus a terminating zero, which the zero-initialised addr
    // supplies; a temporary path too long to fit stops the test instead of being truncated.
    ASSERT_LT(std::size_t(raw.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, raw.constData(), std::size_t(raw.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The system filter is off before setPath, so the very first listing must already exclude the
    // socket.
    m_pane.setShowSystem(false);
    ASSERT_TRUE(m_pane.setPath(m_folder));
    EXPECT_FALSE(Names(m_pane).contains(QStringLiteral("sock")));
    m_pane.setShowSystem(true);
    EXPECT_TRUE(Names(m_pane).contains(QStringLiteral("sock")));
    ::close(fd);
}

TEST_F(FilePaneTest, AFolderThatCannotBeListedLeavesThePaneAsItWas) {
    ASSERT_TRUE(m_pane.setPath(m_folder));
    // The spy is attached after the valid setPath, so only the failing calls below are counted.
    QSignalSpy changes(&m_pane, &FilePane::pathChanged);
    const QStringList before = Names(m_pane);
    // A missing entry, a regular file and an empty string must each be refused without touching
    // path, names or signals.
    for (const QString& bad :
         {m_dir.filePath(QStringLiteral("missing")), m_folder + QStringLiteral("/A.txt"), QString()})
        EXPECT_FALSE(m_pane.setPath(bad)) << bad.toStdString();
    EXPECT_EQ(m_pane.path(), m_folder);
    EXPECT_EQ(Names(m_pane), before);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(FilePaneTest, RefreshDropsDeletedFilesAndKeepsTheSelectionOfTheOthers) {
    ASSERT_TRUE(m_pane.setPath(m_folder));
    m_pane.setShowHidden(false);
    m_pane.setShowSystem(false);
    // With both filters off the rows are A.txt, b.txt, c.doc, so rows 0 and 1 are the first two.
    m_pane.setRowsSelected({0, 1}, true); // A.txt, b.txt
    QFile::remove(m_folder + QStringLiteral("/A.txt"));
    MakeFile(m_folder + QStringLiteral("/0new"));
    ASSERT_TRUE(m_pane.refresh());
    EXPECT_EQ(Names(m_pane), (QStringList{"0new", "b.txt", "c.doc"}));
    // Row 0 now holds "0new", which was never selected, and b.txt is at row 1 and still selected,
    // so selection follows the file names, not the row numbers.
    EXPECT_EQ(m_pane.selectedRows(), QList<int>{1});
}

// No refresh is called here; both changes must reach the pane through its own watching of the
// folder.
TEST_F(FilePaneTest, FollowsChangesOnDisk) {
    ASSERT_TRUE(m_pane.setPath(m_folder));
    MakeFile(m_folder + QStringLiteral("/appeared.txt"));
    EXPECT_TRUE(WaitFor([&] { return Names(m_pane).contains(QStringLiteral("appeared.txt")); }));
    QFile::remove(m_folder + QStringLiteral("/b.txt"));
    EXPECT_TRUE(WaitFor([&] { return !Names(m_pane).contains(QStringLiteral("b.txt")); }));
}

TEST_F(FilePaneTest, AHiddenPaneRestsAndCatchesUpWhenShownAgain) {
    QWidget window;
    auto* pane = new FilePane(&window);
    ASSERT_TRUE(pane->setPath(m_folder));
    // A pane parented to a hidden window area, not a standalone one, so setVisible really hides
    // it.
    pane->setVisible(false); // as dock mode hides it
    MakeFile(m_folder + QStringLiteral("/appeared.txt"));
    // The condition never holds, so this just lets events run for 400 ms; a hidden pane must not
    // pick up the new file in that time.
    WaitFor([] { return false; }, 400); // a watch would have refreshed the pane by now
    EXPECT_FALSE(Names(*pane).contains(QStringLiteral("appeared.txt")));
    // Showing the pane again must bring in what was missed, and it must keep following afterwards.
    pane->setVisible(true);
    EXPECT_TRUE(WaitFor([&] { return Names(*pane).contains(QStringLiteral("appeared.txt")); }));
    QFile::remove(m_folder + QStringLiteral("/b.txt"));
    EXPECT_TRUE(WaitFor([&] { return !Names(*pane).contains(QStringLiteral("b.txt")); }));
}

TEST_F(FilePaneTest, AFolderDeletedOutsideLeavesThePaneWhereItWas) {
    ASSERT_TRUE(m_pane.setPath(m_folder));
    const QStringList before = Names(m_pane);
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    // Delivers any pending watcher notification for the removal before refresh runs.
    QCoreApplication::processEvents();
    // Refresh reports failure when the folder is gone, and neither it nor a later watcher event
    // may move the pane or clear its list.
    EXPECT_FALSE(m_pane.refresh());
    WaitFor([] { return false; }, 400); // let a watcher-driven refresh run, if any
    EXPECT_EQ(m_pane.path(), m_folder);
    EXPECT_EQ(Names(m_pane), before);
}

TEST_F(FilePaneTest, SelectionOperations) {
    ASSERT_TRUE(m_pane.setPath(m_folder));
    m_pane.setShowHidden(false);
    m_pane.setShowSystem(false);
    // Before any row is highlighted, listIndex is -1 and fileName is empty.
    EXPECT_EQ(m_pane.listIndex(), -1);
    EXPECT_EQ(m_pane.fileName(), QString());
    m_pane.setSelected(0, true);
    m_pane.setSelected(2, true);
    // Rows 0 and 2 of the three visible files are selected, so inverting leaves only row 1.
    m_pane.invertSelection();
    EXPECT_EQ(m_pane.selectedRows(), QList<int>{1});
    EXPECT_TRUE(m_pane.isSelected(1));
    EXPECT_FALSE(m_pane.isSelected(0));
    EXPECT_FALSE(m_pane.isSelected(99));
    // Row 42 is out of range and is ignored while rows 0 to 2 are cleared.
    m_pane.setRowsSelected({0, 1, 2, 42}, false);
    EXPECT_TRUE(m_pane.selectedRows().isEmpty());
}

TEST(FolderPaneTest, ShowsAncestorsThenSubfolders) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("top"));
    for (const char* sub : {"b", "A", ".cfg"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(sub));
    MakeFile(base + QStringLiteral("/file.txt"));

    FolderPane pane;
    ASSERT_TRUE(pane.setPath(base));
    QStringList expected;
    // Walks up with QFileInfo::path until "/" and prepends, so the expected ancestors run from the
    // root down to base itself.
    for (QString p = base;; p = QFileInfo(p).path()) {
        expected.prepend(p);
        if (p == QLatin1String("/"))
            break;
    }
    // Subfolders follow the ancestors, sorted ignoring case; ".cfg" is hidden by default and
    // file.txt is never listed.
    expected << base + "/A" << base + "/b";
    QStringList listed;
    for (int i = 0; i < pane.count(); ++i)
        listed.append(pane.list(i));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(pane.list(pane.listIndex()), base); // the current folder is highlighted

    pane.setShowHidden(true);
    // With hidden folders shown, ".cfg" sorts before "A" and "b", so it is third from the end.
    EXPECT_EQ(pane.list(pane.count() - 3), base + "/.cfg");
}

TEST(FolderPaneTest, OpeningTheHighlightedFolder) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("top"));
    QDir().mkpath(base + QStringLiteral("/sub"));
    QDir().mkpath(base + QStringLiteral("/gone"));
    FolderPane pane;
    ASSERT_TRUE(pane.setPath(base));
    QSignalSpy changes(&pane, &FolderPane::pathChanged);

    // Right after setPath the highlighted row is the current folder, so opening it changes
    // nothing.
    pane.openHighlighted(); // the current folder itself: no change
    EXPECT_EQ(changes.count(), 0);

    // "gone" and "sub" are the last two rows, so count - 2 is "gone".
    const int gone = pane.count() - 2;
    ASSERT_EQ(pane.list(gone), base + "/gone");
    // The folder is removed after the listing was built, so its row is still there to open.
    QDir(base + "/gone").removeRecursively();
    pane.setCurrentRow(gone);
    pane.openHighlighted(); // a folder that went away: no change
    EXPECT_EQ(pane.path(), base);
    EXPECT_EQ(changes.count(), 0);

    pane.setCurrentRow(pane.count() - 1);
    pane.openHighlighted();
    EXPECT_EQ(pane.path(), base + "/sub");
    ASSERT_EQ(changes.count(), 1);
    // Row 0 is always "/", since the ancestors start at the root.
    pane.setCurrentRow(0);
    pane.openHighlighted();
    EXPECT_EQ(pane.path(), QStringLiteral("/"));
}

TEST(FolderPaneTest, FailuresLeaveThePaneWhereItWas) {
    QTemporaryDir dir;
    FolderPane pane;
    ASSERT_TRUE(pane.setPath(dir.path()));
    MakeFile(dir.filePath(QStringLiteral("plain")));
    EXPECT_FALSE(pane.setPath(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(pane.setPath(dir.filePath(QStringLiteral("plain"))));
    EXPECT_FALSE(pane.setPath(QString()));
    // The stored path is in QDir::cleanPath form, so that is what it is compared against.
    EXPECT_EQ(pane.path(), QDir::cleanPath(dir.path()));
}

TEST(FolderPaneTest, FollowsSubfoldersCreatedOnDisk) {
    QTemporaryDir dir;
    FolderPane pane;
    ASSERT_TRUE(pane.setPath(dir.path()));
    const int before = pane.count();
    QDir().mkpath(dir.filePath(QStringLiteral("fresh")));
    // "fresh" is the only subfolder of the empty temporary folder, so it must appear as the one
    // new, last row.
    EXPECT_TRUE(WaitFor([&] { return pane.count() == before + 1; }));
    EXPECT_EQ(pane.list(pane.count() - 1), dir.filePath(QStringLiteral("fresh")));
}

TEST(DriveSelectorTest, TheDriveOfAPathIsTheLongestMountPointHoldingIt) {
    DriveSelector selector;
    // An injected list makes the results independent of the machine's real mounts; each entry is a
    // mount point and an optional label.
    selector.setDriveSource([] {
        return QList<DriveSelector::Drive>{
            {"/", {}}, {"/home", "data"}, {"/home/user/usb", "USB"}, {"/media/x", {}}};
    });
    struct Case {
        const char* path;
        const char* drive;
    };
    // The drive is the longest mount point equal to the path or followed in it by '/';
    // "/home/user/usbstick" and "/homework" show a bare prefix is not enough, and relative or
    // empty paths have no drive.
    const Case cases[] = {
        {"/", "/"},
        {"/etc/fstab", "/"},
        {"/home", "/home"},
        {"/home/user", "/home"},
        {"/home/user/usb", "/home/user/usb"},
        {"/home/user/usb/a/b", "/home/user/usb"},
        {"/home/user/usbstick", "/home"}, // a name that merely begins like a mount point
        {"/homework", "/"},
        {"relative/path", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selector.driveOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.drive)) << c.path;
}

TEST(DriveSelectorTest, SelectingADriveSignalsAChangeOnce) {
    DriveSelector selector;
    selector.setDriveSource([] { return QList<DriveSelector::Drive>{{"/", {}}, {"/mnt/a", "A"}}; });
    EXPECT_EQ(selector.count(), 2);
    // An entry with a label is shown as the mount point, two spaces, then the label in brackets.
    EXPECT_EQ(selector.itemText(1), QStringLiteral("/mnt/a  [A]"));
    ASSERT_TRUE(selector.setDrive(QStringLiteral("/")));
    QSignalSpy changes(&selector, &DriveSelector::driveChanged);

    EXPECT_TRUE(selector.setDrive(QStringLiteral("/mnt/a/some/folder")));
    EXPECT_EQ(selector.drive(), QStringLiteral("/mnt/a"));
    // Selecting the drive already selected still succeeds but must not signal again.
    EXPECT_TRUE(selector.setDrive(QStringLiteral("/mnt/a"))); // the same drive again: no change
    // A relative path has no drive, so the call fails and the selection stays on /mnt/a.
    EXPECT_FALSE(selector.setDrive(QStringLiteral("nowhere")));
    EXPECT_EQ(selector.drive(), QStringLiteral("/mnt/a"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("/mnt/a"));
}

TEST(DriveSelectorTest, RefreshKeepsTheDriveOrFallsBackToTheOneHoldingIt) {
    QList<DriveSelector::Drive> drives{{"/", {}}, {"/mnt/a", {}}, {"/mnt/b", {}}};
    DriveSelector selector;
    // The source captures the list by reference, so each refresh rereads the edited list.
    selector.setDriveSource([&] { return drives; });
    selector.setDrive(QStringLiteral("/mnt/b"));
    QSignalSpy changes(&selector, &DriveSelector::driveChanged);

    drives.removeAt(1);
    selector.refresh();
    EXPECT_EQ(selector.drive(), QStringLiteral("/mnt/b"));
    drives.removeAt(1); // /mnt/b unmounted
    // /mnt/b is gone, so the selector falls back to "/", the drive that holds it, without emitting
    // driveChanged.
    selector.refresh();
    EXPECT_EQ(selector.count(), 1);
    EXPECT_EQ(selector.drive(), QStringLiteral("/"));
    EXPECT_EQ(changes.count(), 0);
}

TEST(DriveSelectorTest, TheSystemListHoldsTheRootAndNoKernelFileSystems) {
    // Reads the real mount table, so only properties that hold on any host are checked.
    const QList<DriveSelector::Drive> drives = DriveSelector::systemDrives();
    QStringList mounts;
    for (const auto& d : drives)
        mounts.append(d.mountPoint);
    EXPECT_TRUE(mounts.contains(QStringLiteral("/")));
    for (const QString& m : mounts) {
        EXPECT_FALSE(m.startsWith(QStringLiteral("/proc")) || m.startsWith(QStringLiteral("/sys")) ||
                     m.startsWith(QStringLiteral("/dev")))
            << m.toStdString();
        EXPECT_TRUE(QFileInfo(m).isDir()) << m.toStdString();
    }
}

} // namespace

} // namespace vxn::gui
