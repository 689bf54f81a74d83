/*
 * Tests how the shell starts the program. Each test prepares settings, a journal and command-line
 * arguments through the ShellTest fixture, builds an AppShell with start() or restart(), and
 * checks the window, its copy list, the journal and the settings left behind. Every test except
 * the two first-run ones calls notFirstRun() before its first start. The looping tests reset
 * m_shell or remove the journal or settings file between cases, so that one case's leftovers
 * cannot change the next case's result.
 */
#include "gui/batch/batchcontroller.h"
#include "platform/sendtoshortcut.h"
#include "shell/trayicon.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace vxn::shell {

namespace {

TEST_F(ShellTest, FirstRunCreatesTheSendToEntryOnceAndRecordsTheProgramFolder) {
    AppShell& shell = start();
    EXPECT_TRUE(shell.sendTo().exists());
    // The entry is a desktop file named Vexanor.desktop in the Send To folder, and the App setting
    // holds the program folder under m_tmp.
    EXPECT_EQ(shell.sendTo().filePath(), m_env.sendToFolder() + QStringLiteral("/Vexanor.desktop"));
    EXPECT_EQ(readSetting(QStringLiteral("App")).toString(), m_tmp.filePath(QStringLiteral("prog")));
    EXPECT_TRUE(shell.window()->menus().showSendToIcon->isChecked());
    EXPECT_EQ(shell.program().exeFileName, QStringLiteral("vxn"));
    EXPECT_EQ(shell.program().journalPath, journalPath());

    // Deleted by the user: the next start leaves it deleted and shows it unchecked.
    ASSERT_TRUE(QFile::remove(shell.sendTo().filePath()));
    // A second start over the same settings does not make the entry again, and the menu's check
    // mark follows the file being absent.
    AppShell& again = restart();
    EXPECT_FALSE(again.sendTo().exists());
    EXPECT_FALSE(again.window()->menus().showSendToIcon->isChecked());
}

TEST_F(ShellTest, FirstRunStartsEvenWhenNothingCanBeWritten) {
    // Plain files where the settings and Send To folders should be.
    for (const QString& blocker : {m_env.configHome, m_env.dataHome + QStringLiteral("/Thunar")}) {
        // The parent is made first so that a plain file can stand where the folder would have been
        // created.
        QDir().mkpath(QFileInfo(blocker).path());
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Neither the settings nor the Send To entry can be written, yet the window shows and the sent
    // path still reaches the list.
    AppShell& shell = start({QStringLiteral("+st"), path(QStringLiteral("a.txt"))});
    EXPECT_TRUE(shell.window()->isVisible());
    EXPECT_FALSE(shell.window()->menus().showSendToIcon->isChecked());
    EXPECT_EQ(listTexts(), QStringList{path(QStringLiteral("a.txt"))});
}

TEST_F(ShellTest, PendingCopiesComeBackUncheckedInJournalOrderInDockMode) {
    notFirstRun();
    // An empty target and a filled one ("/t/two.txt") both come back as plain unchecked rows.
    writeJournal({{"/src/one.txt", ""}, {"/src/two.txt", "/t/two.txt"}, {"/src/three.txt", ""}});
    AppShell& shell = start();
    EXPECT_EQ(listTexts(), (QStringList{"/src/one.txt", "/src/two.txt", "/src/three.txt"}));
    EXPECT_EQ(checks(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(shell.window()->isDockMode());
    EXPECT_EQ(journal().size(), 3u); // untouched
}

TEST_F(ShellTest, AnEmptyJournalOpensInStandardMode) {
    notFirstRun();
    AppShell& shell = start();
    EXPECT_TRUE(listTexts().isEmpty());
    EXPECT_FALSE(shell.window()->isDockMode());
    EXPECT_TRUE(shell.window()->isVisible());
}

TEST_F(ShellTest, SendToPathsGoOnTopInReverseOrderCheckedAndRecorded) {
    notFirstRun();
    writeJournal({{"/src/old.txt", ""}});
    const QString a = path(QStringLiteral("a.txt")), b = path(QStringLiteral("my files/b.txt"));
    // The marker is matched without regard to case. a is sent before b, and each sent path goes on
    // top in turn, so the last argument ends up first.
    AppShell& shell = start({QStringLiteral("+ST"), a, b});
    QSignalSpy copies(shell.window(), &gui::MainWindow::copyRequested);
    EXPECT_EQ(listTexts(), (QStringList{b, a, "/src/old.txt"}));
    EXPECT_EQ(checks(), (QList<bool>{true, true, false}));
    EXPECT_TRUE(shell.window()->isDockMode());
    std::vector<vxn::JournalEntry> expected{
        {"/src/old.txt", ""}, {b.toStdString(), ""}, {a.toStdString(), ""}};
    auto recorded = journal();
    // The journal's order is not part of what is checked, so both sides are sorted by source
    // before they are compared.
    std::sort(recorded.begin(), recorded.end(), [](auto& x, auto& y) { return x.source < y.source; });
    std::sort(expected.begin(), expected.end(), [](auto& x, auto& y) { return x.source < y.source; });
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(copies.count(), 0); // Autostart is off
}

TEST_F(ShellTest, ASendToOfManyFilesIsOneJournalSave) {
    notFirstRun();
    writeJournal({{"/src/old.txt", ""}});
    QStringList arguments{QStringLiteral("+st")};
    QStringList expectedList;
    std::vector<vxn::JournalEntry> expectedJournal{{"/src/old.txt", ""}};
    for (int i = 0; i < 200; ++i) {
        const QString sent = QStringLiteral("/sent/file%1").arg(i);
        arguments.append(sent);
        // Each sent path is prepended, so the list runs from /sent/file199 down to /sent/file0,
        // with the old entry after them. The journal instead keeps argument order after the old
        // entry.
        expectedList.prepend(sent);
        expectedJournal.push_back({sent.toStdString(), ""});
    }
    // A repeat of a path already sent in the same start adds neither a row nor a journal entry.
    arguments.append(QStringLiteral("/sent/file7")); // sent twice: one entry
    expectedList.append(QStringLiteral("/src/old.txt"));
    AppShell& shell = start(arguments);
    EXPECT_EQ(listTexts(), expectedList);
    EXPECT_EQ(journal(), expectedJournal);
    // All 200 paths reach the journal through a single save, not one save per path.
    EXPECT_EQ(shell.journal()->saveCount(), 1u);
}

TEST_F(ShellTest, APendingPathSentAgainIsCheckedInPlace) {
    notFirstRun();
    writeJournal({{"/src/one.txt", ""}, {"/src/two.txt", ""}});
    start({QStringLiteral("+st"), QStringLiteral("/src/two.txt")});
    // No new row is made: the existing row moves to the top and is checked.
    EXPECT_EQ(listTexts(), (QStringList{"/src/two.txt", "/src/one.txt"}));
    EXPECT_EQ(checks(), (QList<bool>{true, false}));

    // The same letters in another case name another file: it gets an entry of its own.
    writeJournal({{"/src/one.txt", ""}, {"/src/two.txt", ""}});
    // A fresh journal and start: path comparison is case-sensitive, so this adds a new row on top
    // while the old rows keep journal order.
    start({QStringLiteral("+st"), QStringLiteral("/SRC/TWO.TXT")});
    EXPECT_EQ(listTexts(), (QStringList{"/SRC/TWO.TXT", "/src/one.txt", "/src/two.txt"}));
    EXPECT_EQ(checks(), (QList<bool>{true, false, false}));
}

TEST_F(ShellTest, APartialFileArgumentBringsItsPendingCopyToTheTopChecked) {
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList list;
        QList<bool> marks;
    };
    // The journal entry with target /backup/film.avi matches an argument of that target plus
    // ".vx". The suffix is compared without case and the rest with case. On a match, the entry's
    // row moves to the top, checked. Otherwise, the rows stay in journal order, unchecked.
    const Case cases[] = {
        {"matching partial file",
         {"/backup/film.avi.vx"},
         {"/src/film.avi", "/src/a.txt", "/src/b.txt"},
         {true, false, false}},
        {"extension in capitals",
         {"/backup/film.avi.VX"},
         {"/src/film.avi", "/src/a.txt", "/src/b.txt"},
         {true, false, false}},
        {"path in other case names another file",
         {"/BACKUP/FILM.AVI.VX"},
         {"/src/a.txt", "/src/film.avi", "/src/b.txt"},
         {false, false, false}},
        {"no such pending copy",
         {"/backup/other.avi.vx"},
         {"/src/a.txt", "/src/film.avi", "/src/b.txt"},
         {false, false, false}},
        {"plain file argument",
         {"/backup/film.avi"},
         {"/src/a.txt", "/src/film.avi", "/src/b.txt"},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        notFirstRun();
        writeJournal({{"/src/a.txt", "/t/a.txt"}, {"/src/film.avi", "/backup/film.avi"}, {"/src/b.txt", ""}});
        AppShell& shell = start(c.arguments);
        EXPECT_EQ(listTexts(), c.list) << c.name;
        EXPECT_EQ(checks(), c.marks) << c.name;
        EXPECT_TRUE(shell.window()->isDockMode()) << c.name;
        // In every case, the argument is not added to the journal as an entry of its own.
        EXPECT_EQ(journal().size(), 3u) << c.name;
    }
}

TEST_F(ShellTest, APartialFileFindsItsEntryWhenTheJournalHoldsADuplicate) {
    notFirstRun();
    // The second entry names the first one's source again: it adds no row to the list.
    writeJournal({{"/src/a.txt", ""}, {"/src/a.txt", ""}, {"/src/film.avi", "/backup/film.avi"}});
    start({QStringLiteral("/backup/film.avi.vx")});
    EXPECT_EQ(listTexts(), (QStringList{"/src/film.avi", "/src/a.txt"}));
    EXPECT_EQ(checks(), (QList<bool>{true, false}));
}

TEST_F(ShellTest, AutostartPressesCopyAndAutocloseEndsAfterThatBatch) {
    struct Case {
        const char* name;
        bool autostart, autoclose;
        bool withPath;
        bool pressed, closed;
    };
    // With "marker alone", Copy is pressed for a bare "+st", but Autoclose does not end the
    // program, because no path was sent.
    const Case cases[] = {
        {"autostart and autoclose", true, true, true, true, true},
        {"autostart only", true, false, true, true, false},
        {"marker alone", true, true, false, true, false},
        {"autoclose only", false, true, true, false, false},
    };
    for (const Case& c : cases) {
        notFirstRun();
        writeSetting(QStringLiteral("Autostart"), c.autostart ? "True" : "False");
        writeSetting(QStringLiteral("Autoclose"), c.autoclose ? "True" : "False");
        QStringList arguments{QStringLiteral("+st")};
        if (c.withPath)
            arguments.append(path(QStringLiteral("a.txt")));
        // The Copy button is watched from the moment the window exists.
        m_shell.reset();
        m_shell = std::make_unique<AppShell>(m_env, arguments);
        int presses = 0;
        QSignalSpy ended(m_shell.get(), &AppShell::ended);
        QObject::connect(m_shell.get(), &AppShell::windowCreated, [&](gui::MainWindow* w) {
            QObject::connect(w, &gui::MainWindow::copyRequested, [&] { ++presses; });
        });
        // The count therefore includes any press made during start() itself.
        m_shell->start();
        EXPECT_EQ(presses > 0, c.pressed) << c.name;

        // The batch ends; then a later one ends too.
        emit m_shell->window()->batch()->finished();
        QTest::qWait(20);
        EXPECT_EQ(!m_shell->window()->isVisible(), c.closed) << c.name;
        EXPECT_EQ(ended.count(), c.closed ? 1 : 0) << c.name;
        // Only the first finished batch after an autoclose start may end the program. A second one
        // must leave the window open.
        if (!c.closed) {
            emit m_shell->window()->batch()->finished();
            QTest::qWait(20);
            EXPECT_TRUE(m_shell->window()->isVisible()) << c.name << ": a later batch closed the program";
        }
        m_shell.reset();
        // The journal now holds a.txt, so it is removed to keep it out of the next case's list.
        QFile::remove(journalPath());
    }
}

TEST_F(ShellTest, StoredBlockSizeAppliesOnlyForTheSixSizes) {
    // Only 512, 1024, 16384 and 32768 from the stored text are kept here. A missing value, "2048",
    // text with a leading space, non-numbers and 0 all fall back to 512.
    const std::pair<const char*, int> cases[] = {{nullptr, 512}, {"2048", 512},    {" 4096", 512},
                                                 {"abc", 512},   {"0", 512},       {"512", 512},
                                                 {"1024", 1024}, {"16384", 16384}, {"32768", 32768}};
    for (const auto& [text, size] : cases) {
        notFirstRun();
        if (text)
            writeSetting(QStringLiteral("BSize"), QLatin1String(text));
        AppShell& shell = start();
        EXPECT_EQ(shell.window()->blockSize(), size) << (text ? text : "(missing)");
        // The save command's caption always names the size in effect.
        EXPECT_EQ(shell.window()->menus().saveBlockSizeAsDefault->text(),
                  QStringLiteral("Save %1 as default").arg(size))
            << (text ? text : "(missing)");
        m_shell.reset();
        QFile::remove(m_env.settingsFile());
    }
}

TEST_F(ShellTest, OnlyTheSaveCommandStoresTheBlockSize) {
    notFirstRun();
    AppShell& shell = start();
    // Saving before any change stores the default 512.
    shell.window()->menus().saveBlockSizeAsDefault->trigger(); // "Save 512 as default" before any change
    EXPECT_EQ(readSetting(QStringLiteral("BSize")).toString(), QStringLiteral("512"));
    shell.window()->menus().blockSizes[5]->trigger(); // 16384, not saved
    AppShell& next = restart();
    // Choosing 16384 from the menu did not store it, so the next start is back at 512.
    EXPECT_EQ(next.window()->blockSize(), 512);
    next.window()->menus().blockSizes[3]->trigger(); // 4096
    next.window()->menus().saveBlockSizeAsDefault->trigger();
    // After saving 4096, it survives into the next start.
    EXPECT_EQ(restart().window()->blockSize(), 4096);
}

TEST_F(ShellTest, PlacesComeFromTheStoreAndAnEmptyTargetIsReplaced) {
    notFirstRun();
    // An empty store: the default target, the home folder in the folder pane.
    AppShell& first = start();
    // With nothing stored, the target is newfiles under the home folder, and the folder pane shows
    // the home folder.
    EXPECT_EQ(first.window()->targetFolder(), m_home + QStringLiteral("/newfiles"));
    EXPECT_EQ(first.window()->folder(), m_home);

    const QString stored = path(QStringLiteral("stored place"));
    QDir().mkpath(stored);
    writeSetting(QStringLiteral("Outpath"), QString());
    writeSetting(QStringLiteral("Dir"), stored);
    AppShell& second = start();
    // An empty stored target is replaced by the same default, while a stored folder that exists is
    // used.
    EXPECT_EQ(second.window()->targetFolder(), m_home + QStringLiteral("/newfiles"));
    EXPECT_EQ(second.window()->folder(), stored);

    // A stored folder that is gone leaves the pane where it was; the other keys are still read.
    writeSetting(QStringLiteral("Outpath"), QStringLiteral("/somewhere/else"));
    writeSetting(QStringLiteral("Dir"), path(QStringLiteral("deleted")));
    writeSetting(QStringLiteral("LockDock"), QStringLiteral("True"));
    AppShell& third = start();
    EXPECT_EQ(third.window()->targetFolder(), QStringLiteral("/somewhere/else"));
    // The missing folder is skipped, and the pane stays on a folder that exists.
    EXPECT_NE(third.window()->folder(), path(QStringLiteral("deleted")));
    EXPECT_TRUE(QFileInfo(third.window()->folder()).isDir());
    // LockDock is still read although the stored Dir failed.
    EXPECT_TRUE(third.window()->options().lockDock);
}

TEST_F(ShellTest, ClosingSavesTheOptionsTakesTheTrayDownAndEnds) {
    notFirstRun();
    writeSetting(QStringLiteral("ToTray"), QStringLiteral("True"));
    writeJournal({{"/src/pending.txt", "/t/pending.txt"}});
    AppShell& shell = start();
    QSignalSpy ended(&shell, &AppShell::ended);
    ASSERT_TRUE(shell.trayIcon()->isPresent());
    // The target is changed without any save command, yet exiting writes it to Outpath.
    shell.window()->setTargetFolder(QStringLiteral("/typed/but/not/saved"));
    shell.window()->menus().exitProgram->trigger();
    EXPECT_FALSE(shell.window()->isVisible());
    // ToTray put the icon up at start, and exiting takes it away.
    EXPECT_FALSE(shell.trayIcon()->isPresent());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(readSetting(QStringLiteral("Outpath")).toString(), QStringLiteral("/typed/but/not/saved"));
    EXPECT_EQ(readSetting(QStringLiteral("ToTray")).toString(), QStringLiteral("True"));
    // The pending copy with its target is kept in the journal unchanged across the exit.
    EXPECT_EQ(journal(), (std::vector<vxn::JournalEntry>{{"/src/pending.txt", "/t/pending.txt"}}));
}

} // namespace

} // namespace vxn::shell
