/*
 * Tests the file pane's right-click menu and the File information command, reached from the menu,
 * the Information action and F3, on a window whose launches and dialogs go to fakes. Clicks are
 * sent to the pane's viewport with QTest, and the results are read back from the menu actions'
 * texts and data, from the selection, and from what the fakes record: the URLs handed to the
 * launcher and the messages shown. The helpers find entries by name in the pane's listing, so a
 * file a test creates must be in the pane, by refresh or setFolder, before it is clicked or made
 * current.
 */
#include "gui/panes/fileinfotext.h"
#include "tests/gui/desktopfixture.h"

#include <QFile>
#include <QLocale>

namespace vxn::gui {

namespace {

class FileContextMenuTest : public DesktopWindowTest {
  public:
    // indexOf gives -1 for a name the pane does not list, and makeCurrent then passes an invalid
    // index, which clears the current entry.
    int row(const QString& name) const { return pane()->names().indexOf(name); }

    // NoUpdate moves only the current entry and leaves the selection as it was, so a test can set
    // the current entry and the selection separately.
    void makeCurrent(const QString& name) {
        pane()->selectionModel()->setCurrentIndex(pane()->model()->index(row(name), 0),
                                                  QItemSelectionModel::NoUpdate);
    }

    // visualItemRect is in viewport coordinates, so the click goes to the viewport, at the centre
    // of the entry's row.
    void rightClick(const QString& name) {
        const QRect rect = pane()->visualItemRect(pane()->item(row(name)));
        QTest::mouseClick(pane()->viewport(), Qt::RightButton, {}, rect.center());
    }

    // A file of `size` bytes in driveA, listed in the pane.
    QString makeSizedFile(const QString& name, qint64 size) {
        // resize grows the new empty file to `size` bytes without writing data; the refresh is
        // needed before row() or rightClick can find the new name.
        const QString path = m_driveA + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        f.close();
        pane()->refresh();
        return path;
    }

    QMenu* menu() const { return menus().filePaneMenu; }
};

// a.txt is current and b.txt is the only selected entry, so the first right-click hits an entry
// that is already selected and the second hits one that is not.
TEST_F(FileContextMenuTest, RightClickTogglesTheEntryUnderThePointerAndOpensTheMenuForIt) {
    makeCurrent(QStringLiteral("a.txt"));
    selectFiles({QStringLiteral("b.txt")});

    rightClick(QStringLiteral("b.txt"));
    EXPECT_EQ(pane()->fileName(), QStringLiteral("b.txt"));
    EXPECT_TRUE(selectedFiles().isEmpty()) << "the right-clicked selected entry is deselected";
    ASSERT_TRUE(menu()->isVisible());
    // b.txt is empty, hence "0 bytes"; the caption is the name, a dash and the grouped size.
    EXPECT_EQ(menus().filePaneInformation->text(), QStringLiteral("b.txt - 0 bytes"));
    EXPECT_EQ(menus().filePaneOpen->text(), QStringLiteral("Open: b.txt"));
    // The action's text is only for display, while its data holds the full path that triggering
    // hands on.
    EXPECT_EQ(menus().filePaneOpen->data().toString(), m_driveA + QStringLiteral("/b.txt"));
    EXPECT_EQ(menus().filePaneOpenFolder->text(),
              QStringLiteral("Open folder: ") + FileInfoText::folderText(m_driveA));
    EXPECT_EQ(menus().filePaneOpenFolder->data().toString(), m_driveA);
    EXPECT_TRUE(menus().filePaneInformation->isVisible());
    EXPECT_TRUE(menus().filePaneOpen->isVisible());
    // The menu is closed so that the next right-click opens it again for c.txt.
    menu()->close();

    rightClick(QStringLiteral("c.txt"));
    EXPECT_EQ(selectedFiles(), QStringList{QStringLiteral("c.txt")}) << "an unselected entry is selected";
    EXPECT_EQ(menus().filePaneOpen->text(), QStringLiteral("Open: c.txt"));
}

TEST_F(FileContextMenuTest, WithoutCurrentEntryOnlyAClickOnAnEntryOpensTheMenu) {
    // With an invalid index and NoUpdate the pane has no current entry, so listIndex() reports -1.
    pane()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(pane()->listIndex(), -1);
    // Below the last entry: nothing.
    const QRect last = pane()->visualItemRect(pane()->item(pane()->listCount() - 1));
    // Three row heights below the centre of the last entry there is no entry, so the click must
    // neither open the menu nor make anything current.
    QTest::mouseClick(pane()->viewport(), Qt::RightButton, {}, last.center() + QPoint(0, 3 * last.height()));
    EXPECT_FALSE(menu()->isVisible());
    EXPECT_EQ(pane()->listIndex(), -1);

    // On an entry, as in a freshly listed folder: it becomes current and the menu is about it.
    rightClick(QStringLiteral("b.txt"));
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_EQ(pane()->fileName(), QStringLiteral("b.txt"));
    EXPECT_EQ(selectedFiles(), QStringList{QStringLiteral("b.txt")});
}

TEST_F(FileContextMenuTest, EmptyPaneHasNoMenu) {
    // The "other" folder is empty, so there is no entry that (10, 10) could fall on.
    ASSERT_TRUE(m_window.setFolder(m_driveA + QStringLiteral("/other")));
    ASSERT_EQ(pane()->listCount(), 0);
    QTest::mouseClick(pane()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(menu()->isVisible());
}

// The same 1234567 bytes appear grouped in threes in the menu caption but as plain digits in the
// information message.
TEST_F(FileContextMenuTest, SizeIsGroupedInTheMenuAndPlainInTheInformation) {
    const QString path = makeSizedFile(QStringLiteral("big.bin"), 1234567);
    makeCurrent(QStringLiteral("a.txt"));
    rightClick(QStringLiteral("big.bin"));
    ASSERT_TRUE(menu()->isVisible());
    EXPECT_EQ(menus().filePaneInformation->text(), QStringLiteral("big.bin - 1 234 567 bytes"));

    menus().filePaneInformation->trigger(); // the menu's first entry is the file information
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    const auto& m = m_dialogs.messages.first();
    EXPECT_EQ(m.icon, QMessageBox::Information);
    EXPECT_EQ(m.title, QStringLiteral("File information"));
    const QStringList lines = m.text.split(QLatin1Char('\n'));
    // The five lines are the path, a blank line, the size, a blank line and the date; only the
    // path and the size are checked here.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], path);
    EXPECT_EQ(lines[2], QStringLiteral("Size: 1234567 bytes"));
}

// Both Open entries go through openUrl as local-file URLs, and neither starts a program.
TEST_F(FileContextMenuTest, OpenEntriesHandTheFileAndItsFolderToTheDesktop) {
    makeCurrent(QStringLiteral("a.txt"));
    rightClick(QStringLiteral("b.txt"));
    menus().filePaneOpen->trigger();
    menus().filePaneOpenFolder->trigger();
    ASSERT_EQ(m_launcher.opened.size(), 2);
    EXPECT_EQ(m_launcher.opened[0], QUrl::fromLocalFile(m_driveA + QStringLiteral("/b.txt")));
    EXPECT_EQ(m_launcher.opened[1], QUrl::fromLocalFile(m_driveA));
    EXPECT_TRUE(m_launcher.started.isEmpty());
}

TEST_F(FileContextMenuTest, LongFolderIsShownByItsEndButOpenedWhole) {
    // The path is longer than the 40 characters that folderText keeps, so the menu shows "..."
    // followed by the last 40 characters.
    const QString deep = m_driveA + QStringLiteral("/a folder name long enough to be cut in the menu");
    MakeFiles(deep, {QStringLiteral("x.txt")});
    ASSERT_TRUE(m_window.setFolder(deep));
    makeCurrent(QStringLiteral("x.txt"));
    rightClick(QStringLiteral("x.txt"));
    ASSERT_TRUE(menu()->isVisible());
    EXPECT_EQ(menus().filePaneOpenFolder->text(), QStringLiteral("Open folder: ...") + deep.right(40));
    menus().filePaneOpenFolder->trigger();
    ASSERT_EQ(m_launcher.opened.size(), 1);
    // Triggering opens the whole folder path, not the shortened text.
    EXPECT_EQ(m_launcher.opened[0], QUrl::fromLocalFile(deep));
}

TEST_F(FileContextMenuTest, AmpersandInAFileNameIsShownNotTakenAsAccessKey) {
    MakeFiles(m_driveA, {QStringLiteral("Tom & Jerry.txt")});
    pane()->refresh();
    makeCurrent(QStringLiteral("a.txt"));
    rightClick(QStringLiteral("Tom & Jerry.txt"));
    // Each "&" is doubled in the menu texts so that Qt shows it as a character instead of taking
    // it as an access key; the data keeps the path as it is.
    EXPECT_EQ(menus().filePaneInformation->text(), QStringLiteral("Tom && Jerry.txt - 0 bytes"));
    EXPECT_EQ(menus().filePaneOpen->text(), QStringLiteral("Open: Tom && Jerry.txt"));
    EXPECT_EQ(menus().filePaneOpen->data().toString(), m_driveA + QStringLiteral("/Tom & Jerry.txt"));
}

TEST_F(FileContextMenuTest, F3ShowsPathSizeAndModificationDate) {
    const QString path = makeSizedFile(QStringLiteral("dated.bin"), 1000);
    // A fixed modification time is written to the file; the expected text formats it with the
    // system locale's short format, so the test passes under any locale.
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    makeCurrent(QStringLiteral("dated.bin"));
    // The focus is put in the target field first, so F3 must work from outside the pane and must
    // then move the focus into it.
    m_window.targetField()->setFocus();

    QTest::keyClick(&m_window, Qt::Key_F3);
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].text, path + QStringLiteral("\n\nSize: 1000 bytes\n\nDate: ") +
                                              QLocale::system().toString(when, QLocale::ShortFormat));
    EXPECT_TRUE(pane()->hasFocus()) << "the file pane takes the focus";
}

TEST_F(FileContextMenuTest, InformationOnAFileGoneSinceThePaneWasFilledIsAnError) {
    makeCurrent(QStringLiteral("b.txt"));
    // The file is deleted without refreshing the pane, so the pane still lists it.
    ASSERT_TRUE(QFile::remove(m_driveA + QStringLiteral("/b.txt")));
    // Before the pane notices: the menu still opens, with size 0, and the information fails.
    rightClick(QStringLiteral("b.txt"));
    ASSERT_TRUE(menu()->isVisible());
    EXPECT_EQ(menus().filePaneInformation->text(), QStringLiteral("b.txt - 0 bytes"));
    menu()->close();
    // fileInformation is the main-menu action, not the pane menu's entry, and reading the file
    // that no longer exists fails with a Critical message.
    menus().fileInformation->trigger();
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(m_dialogs.messages[0].title, QStringLiteral("File information"));
    EXPECT_EQ(m_dialogs.messages[0].text, QStringLiteral("Can't get file information"));
}

TEST_F(FileContextMenuTest, NoInformationInDockModeOrWithoutCurrentEntry) {
    // In dock mode neither F3 nor the pane menu's Information entry shows anything.
    makeCurrent(QStringLiteral("a.txt"));
    m_window.setDockMode(true);
    QTest::keyClick(&m_window, Qt::Key_F3);
    menus().filePaneInformation->trigger();
    EXPECT_TRUE(m_dialogs.messages.isEmpty());

    m_window.setDockMode(false);
    // Outside dock mode, once the current entry is cleared, the Information action also shows
    // nothing.
    pane()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    menus().fileInformation->trigger();
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(FileContextMenuTest, AlwaysOnTopIsLiftedWhileInformationOrItsErrorIsShown) {
    setOnTop();
    QList<bool> onTopWhileShown;
    // whileMessage runs while each message is up and records whether the window is on top at that
    // moment.
    m_dialogs.whileMessage = [&] { onTopWhileShown.append(m_window.isOnTop()); };

    makeCurrent(QStringLiteral("a.txt"));
    menus().fileInformation->trigger();
    EXPECT_TRUE(m_window.isOnTop());

    // The second message is the error for a file that no longer exists, and Always on Top must be
    // lifted for the error as well and restored afterwards.
    ASSERT_TRUE(QFile::remove(m_driveA + QStringLiteral("/a.txt")));
    menus().fileInformation->trigger();
    EXPECT_TRUE(m_window.isOnTop());

    ASSERT_EQ(m_dialogs.messages.size(), 2);
    EXPECT_EQ(m_dialogs.messages[1].text, QStringLiteral("Can't get file information"));
    EXPECT_EQ(onTopWhileShown, (QList<bool>{false, false}));
}

} // namespace

} // namespace vxn::gui
