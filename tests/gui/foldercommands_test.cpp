/*
 * Tests how a typed folder is resolved and the commands around the target folder field and the
 * panes: the browse icon's folder question, the open-folder icon and the Ctrl+D change-directory
 * dialog. The dialog tests drive the modal dialog from inside it, through the scripted dialogs'
 * whileOpen callback: it types the text and presses a key, and only then does the command go on
 * with the result. The tests then read back the window's folder and drive, the pane's names and
 * what the fakes recorded.
 */
#include "gui/dialogs/changedirectorydialog.h"
#include "gui/window/foldercommands.h"
#include "tests/gui/desktopfixture.h"

#include <QLabel>
#include <QToolButton>

namespace vxn::gui {

namespace {

using FolderCommandsTest = DesktopWindowTest;

TEST(ResolveTypedFolder, FullHomeOrRelativePaths) {
    const QString home = QDir::homePath();
    // Each row is the current folder, the typed text and the folder expected from it.
    const struct {
        const char* current;
        QString typed;
        QString folder;
    } cases[] = {
        {"/data/music", QStringLiteral("/srv/share"), QStringLiteral("/srv/share")},
        {"/data/music", QStringLiteral("/srv/share/"), QStringLiteral("/srv/share")},
        {"/data/music", QStringLiteral("jazz"), QStringLiteral("/data/music/jazz")},
        {"/data/music", QStringLiteral("jazz/live"), QStringLiteral("/data/music/jazz/live")},
        {"/data/music", QStringLiteral(".."), QStringLiteral("/data")},
        {"/data/music", QStringLiteral("../video"), QStringLiteral("/data/video")},
        {"/", QStringLiteral("tmp"), QStringLiteral("/tmp")},
        {"/data/music", QStringLiteral("~"), home},
        {"/data/music", QStringLiteral("~/Downloads"), home + QStringLiteral("/Downloads")},
        {"/data/music", QStringLiteral("~x"), QStringLiteral("/data/music/~x")},
        {"/data/music", QStringLiteral("with blank "), QStringLiteral("/data/music/with blank ")},
        {"/data/music", QString(), QString()},
    };
    // Trailing separators are dropped, relative text is joined to the current folder with ".."
    // resolved, "~" and "~/..." start at the home folder while "~x" is relative, a trailing blank
    // is kept, and empty text gives an empty result.
    for (const auto& c : cases)
        EXPECT_EQ(FolderCommands::resolveTypedFolder(QString::fromUtf8(c.current), c.typed), c.folder)
            << c.typed.toStdString();
}

TEST_F(FolderCommandsTest, SelectAFolderWithEmptyOrBlankFieldOpensNothing) {
    // Text made only of blanks counts as empty: no folder question is asked and the field keeps
    // its text.
    for (const QString& text : {QString(), QStringLiteral("   ")}) {
        m_window.setTargetFolder(text);
        QTest::mouseClick(m_window.browseIcon(), Qt::LeftButton);
        EXPECT_TRUE(m_dialogs.folderQuestions.isEmpty());
        EXPECT_EQ(m_window.targetFolder(), text);
    }
}

TEST_F(FolderCommandsTest, SelectAFolderStartsAtTheFieldAndWritesTheChoice) {
    m_window.setTargetFolder(QStringLiteral(" /home/ann/newfiles"));
    m_dialogs.folders = {QStringLiteral("/media/backup")};
    QTest::mouseClick(m_window.browseIcon(), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.folderQuestions.size(), 1);
    EXPECT_EQ(m_dialogs.folderQuestions[0].title, QStringLiteral("Select a folder"));
    // The blank check does not trim the start folder: the leading blank reaches the dialog.
    EXPECT_EQ(m_dialogs.folderQuestions[0].start, QStringLiteral(" /home/ann/newfiles"))
        << "passed unchanged";
    EXPECT_EQ(m_window.targetFolder(), QStringLiteral("/media/backup"));

    // Cancelled: the field keeps its text.
    QTest::mouseClick(m_window.browseIcon(), Qt::LeftButton);
    EXPECT_EQ(m_dialogs.folderQuestions.size(), 2);
    EXPECT_EQ(m_window.targetFolder(), QStringLiteral("/media/backup"));
}

TEST_F(FolderCommandsTest, OpenFolderAddsOneTrailingSeparator) {
    // Each row is the field's text and the path expected to be opened.
    const struct {
        QString field;
        QString opened;
    } cases[] = {
        {QStringLiteral("/d/backup/"), QStringLiteral("/d/backup/")},
        {QStringLiteral("/d/backup"), QStringLiteral("/d/backup/")},
        {QStringLiteral("/d/with blank"), QStringLiteral("/d/with blank/")},
        {QString(), QStringLiteral("/")},
    };
    for (const auto& c : cases) {
        m_launcher.opened.clear();
        m_window.setTargetFolder(c.field);
        QTest::mouseClick(m_window.openFolderIcon(), Qt::LeftButton);
        ASSERT_EQ(m_launcher.opened.size(), 1) << c.field.toStdString();
        EXPECT_EQ(m_launcher.opened[0], QUrl::fromLocalFile(c.opened));
        // The toLocalFile check confirms that a path with a blank survives the URL round trip, and
        // that an empty field opens "/".
        EXPECT_EQ(m_launcher.opened[0].toLocalFile(), c.opened);
    }
    EXPECT_TRUE(m_dialogs.messages.isEmpty()) << "a missing folder gives no message";
}

// Types `text` into the change-directory dialog and presses `key` (Enter for Ok, Escape for Cancel).
class ChangeDirectoryTest : public DesktopWindowTest {
  public:
    // Ctrl+D opens the dialog; while it is modal the callback records whether the field starts
    // empty and whether the window is on top, then types the text and presses the key. An ASSERT
    // failure inside the lambda leaves only the lambda.
    void changeDirectory(const QString& text, Qt::Key key = Qt::Key_Return) {
        m_dialogs.whileOpen = [this, text, key](QDialog& dialog) {
            auto* cd = qobject_cast<ChangeDirectoryDialog*>(&dialog);
            ASSERT_NE(cd, nullptr);
            fieldWasEmpty.append(cd->field()->text().isEmpty());
            onTopWhileOpen.append(m_window.isOnTop());
            cd->field()->setFocus();
            QTest::keyClicks(cd->field(), text);
            QTest::keyClick(cd->field(), key);
        };
        QTest::keyClick(&m_window, Qt::Key_D, Qt::ControlModifier);
    }

    QList<bool> fieldWasEmpty;
    QList<bool> onTopWhileOpen;
};

TEST_F(ChangeDirectoryTest, DialogLooksAsDescribed) {
    // The dialog's object name, title, fixed 303 by 87 size, missing minimize and maximize
    // buttons, label text and button texts are all checked while it is open.
    m_dialogs.whileOpen = [](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmCD"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change directory"));
        EXPECT_EQ(dialog.size(), QSize(303, 87));
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Choose directory (from root or current path):"));
        auto* cd = static_cast<ChangeDirectoryDialog*>(&dialog);
        EXPECT_EQ(cd->okButton()->text(), QStringLiteral("Ok"));
        EXPECT_TRUE(cd->okButton()->isDefault());
        EXPECT_EQ(cd->cancelButton()->text(), QStringLiteral("Cancel"));
    };
    menus().changeDirectory->trigger();
    // The dialog the window opened was the one named frmCD, and only that one.
    EXPECT_EQ(m_dialogs.dialogs, QStringList{QStringLiteral("frmCD")});
}

TEST_F(ChangeDirectoryTest, RelativeAndFullPathsMoveThePanes) {
    // "sub" is resolved against the current folder, then "../other" against sub; a full path with
    // a trailing "/" ends at the same folder as one without.
    changeDirectory(QStringLiteral("sub"));
    EXPECT_EQ(m_window.folder(), m_driveA + QStringLiteral("/sub"));
    EXPECT_EQ(pane()->names(), QStringList{QStringLiteral("s1.txt")});

    changeDirectory(QStringLiteral("../other"));
    EXPECT_EQ(m_window.folder(), m_driveA + QStringLiteral("/other"));

    changeDirectory(m_driveA + QStringLiteral("/sub/"));
    EXPECT_EQ(m_window.folder(), m_driveA + QStringLiteral("/sub"));
    EXPECT_EQ(fieldWasEmpty, (QList<bool>{true, true, true})) << "the field is empty every time";
}

TEST_F(ChangeDirectoryTest, FolderOnAnotherDriveMovesTheDriveSelectorToo) {
    // A folder on the other drive also moves the drive selector to that drive.
    changeDirectory(m_driveB);
    EXPECT_EQ(m_window.folder(), m_driveB);
    EXPECT_EQ(m_window.drive(), m_driveB);
    EXPECT_EQ(pane()->names(), QStringList{QStringLiteral("z.txt")});
}

TEST_F(ChangeDirectoryTest, MissingFolderOrCancelLeavesThePaneSilently) {
    // A missing folder, a file, Escape and empty text each leave the folder and drive as they were
    // and show no message.
    const QString before = m_window.folder();
    changeDirectory(QStringLiteral("no such folder"));
    changeDirectory(QStringLiteral("a.txt")); // a file, not a folder
    changeDirectory(m_driveB, Qt::Key_Escape);
    changeDirectory(QString());
    EXPECT_EQ(m_window.folder(), before);
    EXPECT_EQ(m_window.drive(), m_driveA);
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(ChangeDirectoryTest, WorksInDockModeOnTheHiddenPane) {
    // In dock mode the pane is hidden but still follows the change, as its names show once dock
    // mode is left.
    m_window.setDockMode(true);
    changeDirectory(QStringLiteral("sub"));
    EXPECT_TRUE(m_window.isDockMode());
    EXPECT_EQ(m_window.folder(), m_driveA + QStringLiteral("/sub"));
    m_window.setDockMode(false);
    EXPECT_EQ(pane()->names(), QStringList{QStringLiteral("s1.txt")});
}

TEST_F(ChangeDirectoryTest, AlwaysOnTopIsLiftedWhileTheDialogIsOpen) {
    // Always on Top is off while the dialog is open and back on afterwards.
    setOnTop();
    changeDirectory(QStringLiteral("sub"));
    EXPECT_EQ(onTopWhileOpen, QList<bool>{false});
    EXPECT_TRUE(m_window.isOnTop());
}

} // namespace

} // namespace vxn::gui
