// Pending copies at start: the status line tells how many there are, each keeps the target its copy
// started with, and a partial file on the command line continues its own copy beside it.

#include "engine/copy/copysession.h"
#include "gui/batch/batchcontroller.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/qttesttools.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace vxn::shell {

namespace {

QString Status(AppShell& shell) {
    return shell.window()->statusLine()->text();
}

// Collects each row's target in list order. A row whose copy never started gives empty bytes, as
// the cases below expect.
QByteArrayList Targets(AppShell& shell) {
    QByteArrayList targets;
    const gui::CopyListModel* list = shell.window()->copyList();
    for (int row = 0; row < list->count(); ++row)
        targets.append(list->targetAt(row));
    return targets;
}

using vxn::test::Read;
using vxn::test::Write;

// The count in the status line covers only entries that have a target. In "one started", one of
// the two entries has a target, which gives "1 pending". Nothing is checked at start, and Check
// Pending Copies is enabled exactly when the status is non-empty. Starting also leaves the journal
// as written.
TEST_F(ShellTest, TheStatusLineTellsHowManyPendingCopiesWaitAndHowToResumeThem) {
    struct Case {
        const char* name;
        std::vector<vxn::JournalEntry> journal;
        QString status;
        QByteArrayList targets;
    };
    const Case cases[] = {
        {"no journal", {}, QString(), {}},
        {"entries never started", {{"/src/a", ""}, {"/src/b", ""}}, QString(), {"", ""}},
        {"one started",
         {{"/src/a", ""}, {"/src/b", "/t/b"}},
         "1 pending: Actions > Check Pending Copies",
         {"", "/t/b"}},
        {"three started",
         {{"/src/a", "/t/a"}, {"/src/b", ""}, {"/src/c", "/u/c"}, {"/src/d", "/t/d"}},
         "3 pending: Actions > Check Pending Copies",
         {"/t/a", "", "/u/c", "/t/d"}},
    };
    for (const Case& c : cases) {
        notFirstRun();
        writeJournal(c.journal);
        AppShell& shell = start();
        EXPECT_EQ(Status(shell), c.status) << c.name;
        EXPECT_EQ(Targets(shell), c.targets) << c.name;
        EXPECT_EQ(checks(), QList<bool>(c.journal.size(), false))
            << c.name << ": nothing is checked by itself";
        EXPECT_EQ(shell.window()->menus().checkPendingCopies->isEnabled(), !c.status.isEmpty()) << c.name;
        EXPECT_EQ(journal(), c.journal) << c.name;
        // Closing runs the shutdown before the next case rewrites the journal.
        shell.window()->close();
    }
}

// The argument is matched against each entry's target plus ".vx". "/backup/film.avi.vx" matches
// film.avi's target, so that entry moves to the top, checked, and the others keep their order.
// Without a match, the order stays and nothing is checked, and the status names the argument
// instead of the pending count. b.txt has no target, so "/b.txt.vx" matches nothing even though it
// carries b.txt's name.
TEST_F(ShellTest, APartialFileArgumentContinuesIntoItsOwnFolderOrSaysThereIsNoSuchCopy) {
    struct Case {
        const char* name;
        QString argument;
        QStringList list;
        QList<bool> marks;
        QByteArrayList targets;
        QString status;
    };
    const QString pending = QStringLiteral("2 pending: Actions > Check Pending Copies");
    const Case cases[] = {
        {"matching partial file",
         "/backup/film.avi.vx",
         {"/src/film.avi", "/src/a.txt", "/src/b.txt"},
         {true, false, false},
         {"/backup/film.avi", "/t/a.txt", ""},
         pending},
        {"no pending copy has it",
         "/backup/other.avi.vx",
         {"/src/a.txt", "/src/film.avi", "/src/b.txt"},
         {false, false, false},
         {"/t/a.txt", "/backup/film.avi", ""},
         "No pending copy continues into /backup/other.avi.vx"},
        {"an entry never started has no partial file",
         "/b.txt.vx",
         {"/src/a.txt", "/src/film.avi", "/src/b.txt"},
         {false, false, false},
         {"/t/a.txt", "/backup/film.avi", ""},
         "No pending copy continues into /b.txt.vx"},
    };
    for (const Case& c : cases) {
        notFirstRun();
        writeJournal({{"/src/a.txt", "/t/a.txt"}, {"/src/film.avi", "/backup/film.avi"}, {"/src/b.txt", ""}});
        AppShell& shell = start({c.argument});
        EXPECT_EQ(listTexts(), c.list) << c.name;
        EXPECT_EQ(checks(), c.marks) << c.name;
        EXPECT_EQ(Targets(shell), c.targets) << c.name;
        EXPECT_EQ(Status(shell), c.status) << c.name;
        // The argument adds no entry; the journal keeps its three.
        EXPECT_EQ(journal().size(), 3u) << c.name;
        shell.window()->close();
    }
}

// The partial file holds the first 70000 of 200000 bytes, and its path is the only argument. The
// target folder is changed to "elsewhere" after start. The resumed copy must still append beside
// the partial file, and nothing may appear in "elsewhere".
TEST_F(ShellTest, APartialFileOnTheCommandLineIsResumedBesideItWhateverCopyToSays) {
    notFirstRun();
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data.append(char('A' + i % 19));
    const QString source = path(QStringLiteral("src/film.avi"));
    const QString target = path(QStringLiteral("rescued/film.avi"));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    Write(source, data);
    Write(target + ".vx", data.left(70000));
    writeJournal({{path(QStringLiteral("src/other.txt")).toStdString(), ""},
                  {source.toStdString(), target.toStdString()}});

    AppShell& shell = start({target + QStringLiteral(".vx")});
    gui::MainWindow* w = shell.window();
    w->setTargetFolder(elsewhere);
    // Resume as the default action means the copy asks no question about the partial file, so it
    // can run unattended.
    w->menus().defaultActions[3]->trigger(); // default action Resume: no question
    // The spy is attached before the click, so a finish that comes during the first event pump is
    // still counted.
    QSignalSpy finished(w->batch(), &gui::BatchController::finished);
    w->copyButton()->click();
    QDeadlineTimer deadline(20000);
    while (finished.count() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(finished.count(), 1);

    // The whole source must end up at the target, with the partial file renamed away rather than
    // left beside it.
    EXPECT_EQ(Read(target), data);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".vx")));
    EXPECT_FALSE(QDir(elsewhere).exists(QStringLiteral("film.avi")));
    EXPECT_FALSE(QDir(elsewhere).exists(QStringLiteral("film.avi.vx")));
    const QString report = QString::fromStdString(w->batch()->session().report().text());
    EXPECT_TRUE(report.contains(QStringLiteral("Appending film.avi"))) << report.toStdString();
    // Only the checked entry was copied, so it leaves both the list and the journal. The unchecked
    // other.txt stays in both.
    EXPECT_EQ(listTexts(), QStringList{path(QStringLiteral("src/other.txt"))})
        << "the other entry was not checked";
    EXPECT_EQ(journal(),
              (std::vector<vxn::JournalEntry>{{path(QStringLiteral("src/other.txt")).toStdString(), ""}}));
}

} // namespace

} // namespace vxn::shell
