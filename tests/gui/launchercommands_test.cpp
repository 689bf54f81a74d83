#include "gui/dialogs/disconnectdrivedialog.h"
#include "gui/dialogs/mapdrivedialog.h"
#include "gui/window/launchercommands.h"
#include "platform/networkdrives.h"
#include "tests/gui/desktopfixture.h"

#include <QListWidget>

namespace vxn::gui {

namespace {

// Adds two helpers to the desktop fixture: one picks the file pane's current entry by name, the
// other counts reads of the drive list.
class LauncherCommandsTest : public DesktopWindowTest {
  public:
    // Only the current index moves, with NoUpdate, so the named entry becomes the one commands act
    // on while the selection stays as it was; a name not in the pane gives row -1.
    void makeCurrent(const QString& name) {
        const int row = pane()->names().indexOf(name);
        pane()->selectionModel()->setCurrentIndex(pane()->model()->index(row, 0),
                                                  QItemSelectionModel::NoUpdate);
    }

    // From here on, counts how often the drive selector reads the drive list.
    void countDriveReads() {
        // Two fixed drives, A and B, stand in for the system list, so every read goes through the
        // counting lambda.
        const QList<DriveSelector::Drive> drives{{m_driveA, QStringLiteral("A")},
                                                 {m_driveB, QStringLiteral("B")}};
        // The init-capture copies the shared pointer, so the selector's copy of the source and the
        // fixture count into the same int, and the source does not depend on the fixture member
        // staying alive.
        m_window.driveSelector()->setDriveSource([reads = m_driveReads, drives] {
            ++*reads;
            return drives;
        });
    }
    int driveReads() const { return *m_driveReads; }

    // Tests compare against a reading taken just before the action rather than against 0, so reads
    // made while setting up do not matter.
    std::shared_ptr<int> m_driveReads = std::make_shared<int>(0);
};

// --- the part copier ---

TEST_F(LauncherCommandsTest, CopyPartOfFileStartsResizerBesideTheProgramWithTheFileAsOneArgument) {
    // The blank in the folder and the file name checks that the path reaches the resizer as one
    // argument and is not split.
    const QString folder = m_driveA + QStringLiteral("/with blanks");
    MakeFiles(folder, {QStringLiteral("my video.avi")});
    ASSERT_TRUE(m_window.setFolder(folder));
    makeCurrent(QStringLiteral("my video.avi"));
    // The resizer is looked for in this folder; the expected program below is this folder plus
    // /resizer.
    m_window.services()->setProgramFolder(QStringLiteral("/opt/vexanor/bin"));

    // The fake launcher only records the start, so exactly one entry is expected and nothing
    // really runs.
    menus().copyPartOfFile->trigger();
    ASSERT_EQ(m_launcher.started.size(), 1);
    EXPECT_EQ(m_launcher.started[0].program, QStringLiteral("/opt/vexanor/bin/resizer"));
    EXPECT_EQ(m_launcher.started[0].arguments, QStringList{folder + QStringLiteral("/my video.avi")});
    // A successful start shows no message.
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(LauncherCommandsTest, CopyPartOfFileWithoutFileGivesTheFolderWithItsSeparator) {
    // With no current entry there is no file to act on, and the command falls back to the folder
    // shown, which is drive A's root.
    pane()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    menus().copyPartOfFile->trigger();
    ASSERT_EQ(m_launcher.started.size(), 1);
    // The folder gets exactly one '/' appended: a drive path ending in /A becomes .../A/.
    EXPECT_EQ(m_launcher.started[0].arguments, QStringList{m_driveA + QLatin1Char('/')});
}

TEST_F(LauncherCommandsTest, ResizerThatCannotStartIsReported) {
    m_window.services()->setProgramFolder(QStringLiteral("/opt/vexanor/bin"));
    // Naming the resizer's full path as missing makes the fake launcher report that it could not
    // start it.
    m_launcher.missing = {QStringLiteral("/opt/vexanor/bin/resizer")};
    setOnTop();
    // This runs while the error box is up; unlike the map and disconnect dialogs, the message is
    // shown with the window still on top.
    m_dialogs.whileMessage = [this] { EXPECT_TRUE(m_window.isOnTop()) << "no bracket around this message"; };
    menus().copyPartOfFile->trigger();
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(m_dialogs.messages[0].title, QStringLiteral("Error"));
    // Title "Error" and this exact text form the message for a module that cannot be started.
    EXPECT_EQ(m_dialogs.messages[0].text, QStringLiteral("Module Resizer not found"));
}

// --- help ---

TEST_F(LauncherCommandsTest, HelpFileIsFoundNextToTheProgramOrInItsShareFolder) {
    // Builds an installed layout, prefix/bin for the program and prefix/share/vexanor for data,
    // with the manual only in the share folder at first.
    const QString installed = m_tmp.filePath(QStringLiteral("prefix"));
    MakeFiles(installed + QStringLiteral("/bin"), {});
    MakeFiles(installed + QStringLiteral("/share/vexanor"), {QStringLiteral("vxn.html")});
    // Given the program folder, findHelpFile reaches the share folder beside it when the program
    // folder itself has no vxn.html.
    EXPECT_EQ(LauncherCommands::findHelpFile(installed + QStringLiteral("/bin")),
              installed + QStringLiteral("/share/vexanor/vxn.html"));

    // With a copy in both places, the one in the program folder is returned.
    MakeFiles(installed + QStringLiteral("/bin"), {QStringLiteral("vxn.html")});
    EXPECT_EQ(LauncherCommands::findHelpFile(installed + QStringLiteral("/bin")),
              installed + QStringLiteral("/bin/vxn.html"))
        << "the copy next to the program comes first";

    // A folder that does not exist yields an empty string, which the help command treats as no
    // manual.
    EXPECT_EQ(LauncherCommands::findHelpFile(m_tmp.filePath(QStringLiteral("nowhere"))), QString());
}

TEST_F(LauncherCommandsTest, F1OpensTheManualAndNothingWhenThereIsNone) {
    // The manual sits directly in the program folder, so the first lookup finds it there.
    const QString bin = m_tmp.filePath(QStringLiteral("bin"));
    MakeFiles(bin, {QStringLiteral("vxn.html")});
    m_window.services()->setProgramFolder(bin);
    // F1 on the window goes through the help action; the fake launcher records the URL instead of
    // opening it.
    QTest::keyClick(&m_window, Qt::Key_F1);
    ASSERT_EQ(m_launcher.opened.size(), 1);
    EXPECT_EQ(m_launcher.opened[0], QUrl::fromLocalFile(bin + QStringLiteral("/vxn.html")));

    // Once the manual is removed the lookup comes back empty: the menu command opens nothing (the
    // count stays 1) and shows no message either.
    ASSERT_TRUE(QFile::remove(bin + QStringLiteral("/vxn.html")));
    menus().helpContents->trigger();
    EXPECT_EQ(m_launcher.opened.size(), 1);
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

// This reads the real manual from the folder the test binary runs in, so the file must be placed
// there by the build; each listed topic must occur in its text.
TEST(LauncherCommands, BuildTreeHasTheManualNextToThePrograms) {
    // The tests run from the folder the programs are built into; F1 must find the manual there.
    const QString help = LauncherCommands::findHelpFile(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(help.isEmpty());
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The search runs byte by byte over the raw HTML, so a topic split by markup inside the file
    // would not be found.
    for (const char* topic :
         {"Resume", "Rewrite", "Skip", "Don't ignore errors", "Send To", "vxn-copy", "resizer",
          "Copy Part of File", "Always on Top", "Lock Dock Mode", "transact.vxn"})
        EXPECT_TRUE(text.contains(topic)) << topic;
}

// --- network drives ---

TEST(NetworkDrives, LocationsNeedAKindInFront) {
    for (const char* good : {"smb://server/share", "sftp://ann@host/folder", "dav://h/p", " ftp://x "})
        EXPECT_TRUE(platform::NetworkDrives::isLocation(QString::fromLatin1(good))) << good;
    for (const char* bad :
         {"", "server/share", "//server/share", "smb://", "-u smb://x", "/mnt/share", "://x"})
        EXPECT_FALSE(platform::NetworkDrives::isLocation(QString::fromLatin1(bad))) << bad;
}

TEST(NetworkDrives, MountListGivesTheNetworkMountsOnce) {
    const QString output = QStringLiteral("Drive(0): QEMU HARDDISK\n"
                                          "  Type: GProxyDrive (GProxyVolumeMonitorUDisks2)\n"
                                          "  Volume(0): data\n"
                                          "    Type: GProxyVolume (GProxyVolumeMonitorUDisks2)\n"
                                          "    Mount(0): data -> file:///media/ann/data\n"
                                          "      Type: GProxyMount (GProxyVolumeMonitorUDisks2)\n"
                                          "Mount(0): share on nas -> smb://nas/share/\n"
                                          "  Type: GDaemonMount\n"
                                          "Mount(1): ann on host -> sftp://ann@host/\n"
                                          "  Type: GDaemonMount\n"
                                          "Mount(2): share on nas -> smb://nas/share/\n");
    EXPECT_EQ(platform::NetworkDrives::parseMountList(output),
              (QStringList{QStringLiteral("smb://nas/share/"), QStringLiteral("sftp://ann@host/")}));
    // Empty output gives an empty list.
    EXPECT_TRUE(platform::NetworkDrives::parseMountList(QString()).isEmpty());
}

TEST_F(LauncherCommandsTest, MapNetworkDriveMountsTheLocationWithGio) {
    // The counting source goes in before the action, so the reread after a successful mount can be
    // seen.
    countDriveReads();
    // Putting the window on top first makes it visible whether the dialog takes it off the top.
    setOnTop();
    bool onTopWhileOpen = true;
    // whileOpen runs while the modal dialog is shown. It records the on-top state, types a
    // location and presses OK, which closes the dialog once the mount succeeds.
    m_dialogs.whileOpen = [&](QDialog& dialog) {
        onTopWhileOpen = m_window.isOnTop();
        auto* map = qobject_cast<MapDriveDialog*>(&dialog);
        // ASSERT_NE inside the lambda only leaves the lambda; the test body goes on, and its later
        // expectations fail instead.
        ASSERT_NE(map, nullptr);
        map->locationField()->setText(QStringLiteral("smb://nas/share"));
        map->okButton()->click();
    };
    const int readsBefore = driveReads();
    // Ctrl+N is the shortcut of the map network drive command.
    QTest::keyClick(&m_window, Qt::Key_N, Qt::ControlModifier);

    ASSERT_EQ(m_launcher.runs.size(), 1);
    EXPECT_EQ(m_launcher.runs[0].program, QStringLiteral("gio"));
    // The "--" before the location keeps gio from reading it as an option.
    EXPECT_EQ(m_launcher.runs[0].arguments, (QStringList{QStringLiteral("mount"), QStringLiteral("--"),
                                                         QStringLiteral("smb://nas/share")}));
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
    // The window was taken off the top while the dialog was open, and was put back afterwards.
    EXPECT_FALSE(onTopWhileOpen);
    EXPECT_TRUE(m_window.isOnTop());
    EXPECT_GT(driveReads(), readsBefore) << "the drive list is read again";
}

TEST_F(LauncherCommandsTest, LocationThatCannotBeMountedGetsAMessageAndTheDialogStaysOpen) {
    // The fake launcher answers this exact argument text with a failed run whose output is gio's
    // error line, trailing newline included.
    m_launcher.runResults.insert(
        QStringLiteral("mount -- smb://nas/gone"),
        FakeLauncher::failed(QStringLiteral("gio: smb://nas/gone/: Failed to mount Windows "
                                            "share: No such file or directory\n")));
    QList<bool> visibleAfterOk;
    m_dialogs.whileOpen = [&](QDialog& dialog) {
        auto* map = static_cast<MapDriveDialog*>(&dialog);
        map->locationField()->setText(QStringLiteral("nas/gone")); // no kind in front: not even tried
        map->okButton()->click();
        // Visibility is read after each OK, to show the dialog stayed open both for the refused
        // text and for the failed mount.
        visibleAfterOk.append(dialog.isVisible());
        map->locationField()->setText(QStringLiteral("smb://nas/gone"));
        map->okButton()->click();
        visibleAfterOk.append(dialog.isVisible());
        // Escape closes the dialog, so the modal call returns and the test can check what was
        // recorded.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    menus().mapNetworkDrive->trigger();

    EXPECT_EQ(visibleAfterOk, (QList<bool>{true, true}));
    // Only the second OK reached the launcher; the text without a scheme never ran gio.
    ASSERT_EQ(m_launcher.runs.size(), 1);
    ASSERT_EQ(m_dialogs.messages.size(), 2);
    EXPECT_EQ(m_dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(m_dialogs.messages[0].text.contains(QStringLiteral("smb://server/share")));
    EXPECT_EQ(m_dialogs.messages[1].icon, QMessageBox::Critical);
    // The critical message joins "Can't map <location>." and gio's output with a blank line, with
    // the output's trailing newline trimmed.
    EXPECT_EQ(
        m_dialogs.messages[1].text,
        QStringLiteral("Can't map smb://nas/gone.\n\ngio: smb://nas/gone/: Failed to mount Windows share: "
                       "No such file or directory"));
}

TEST_F(LauncherCommandsTest, MissingGioAndTimeoutsAreExplained) {
    // A default RunResult stands for a run that never started; setting only started stands for one
    // that started but never finished.
    platform::Launcher::RunResult notStarted;
    platform::Launcher::RunResult timedOut;
    timedOut.started = true;
    m_launcher.runResults.insert(QStringLiteral("mount -- smb://a/b"), notStarted);
    m_launcher.runResults.insert(QStringLiteral("mount -- smb://slow/b"), timedOut);
    // When gio cannot be started, the message names gio.
    EXPECT_TRUE(platform::NetworkDrives::mount(m_launcher, QStringLiteral("smb://a/b"))
                    .contains(QStringLiteral("gio")));
    EXPECT_EQ(platform::NetworkDrives::mount(m_launcher, QStringLiteral("smb://slow/b")),
              QStringLiteral("smb://slow/b did not answer within 60 seconds."));
    // A location with no entry in the table gets the fake's default answer; mount treats it as
    // success and returns an empty message.
    EXPECT_EQ(platform::NetworkDrives::mount(m_launcher, QStringLiteral("smb://fine/b")), QString());
}

TEST_F(LauncherCommandsTest, DisconnectNetworkDriveUnmountsTheChosenLocation) {
    // This prepares the answer to "mount -l" with two network mounts; the listing is the first run
    // the disconnect command makes.
    platform::Launcher::RunResult list;
    list.started = list.finished = true;
    list.exitCode = 0;
    list.output = QStringLiteral(
        "Mount(0): share on nas -> smb://nas/share/\nMount(1): ann on host -> sftp://ann@host/\n");
    m_launcher.runResults.insert(QStringLiteral("mount -l"), list);
    countDriveReads();
    setOnTop();
    bool onTopWhileOpen = true;
    QStringList shown;
    m_dialogs.whileOpen = [&](QDialog& dialog) {
        onTopWhileOpen = m_window.isOnTop();
        auto* disconnect = qobject_cast<DisconnectDriveDialog*>(&dialog);
        ASSERT_NE(disconnect, nullptr);
        for (int i = 0; i < disconnect->locations()->count(); ++i)
            shown.append(disconnect->locations()->item(i)->text());
        // Row 1 is the sftp location, so exactly that one must be unmounted.
        disconnect->locations()->setCurrentRow(1);
        disconnect->okButton()->click();
    };
    const int readsBefore = driveReads();
    menus().disconnectNetworkDrive->trigger();

    EXPECT_EQ(shown, (QStringList{QStringLiteral("smb://nas/share/"), QStringLiteral("sftp://ann@host/")}));
    // runs[0] is the listing and runs[1] the unmount.
    ASSERT_EQ(m_launcher.runs.size(), 2);
    // The unmount passes -u, then "--", then the location exactly as listed, trailing slash
    // included.
    EXPECT_EQ(m_launcher.runs[1].arguments,
              (QStringList{QStringLiteral("mount"), QStringLiteral("-u"), QStringLiteral("--"),
                           QStringLiteral("sftp://ann@host/")}));
    EXPECT_FALSE(onTopWhileOpen);
    EXPECT_TRUE(m_window.isOnTop());
    EXPECT_GT(driveReads(), readsBefore);
}

TEST_F(LauncherCommandsTest, DisconnectWithNothingMountedCannotBeConfirmed) {
    // This starts true, so a dialog that never opened would fail the check.
    bool okEnabled = true;
    m_dialogs.whileOpen = [&](QDialog& dialog) {
        auto* disconnect = static_cast<DisconnectDriveDialog*>(&dialog);
        okEnabled = disconnect->okButton()->isEnabled();
        // accept() closes the dialog without using the disabled button; the run count below shows
        // nothing was started after the listing.
        disconnect->accept();
    };
    menus().disconnectNetworkDrive->trigger();
    EXPECT_FALSE(okEnabled);
    // There is no answer prepared for "mount -l", so the fake's default output lists no locations,
    // and the listing is the only run.
    ASSERT_EQ(m_launcher.runs.size(), 1) << "only the list was read";
}

} // namespace

} // namespace vxn::gui
