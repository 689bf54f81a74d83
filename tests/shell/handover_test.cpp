// A later start's command line reaching the running program: through the socket as the program
// wires it, and what the shell does with it.

#include "gui/batch/batchcontroller.h"
#include "gui/batch/batchwindow.h"
#include "shell/singleinstance.h"
#include "shell/trayicon.h"
#include "tests/shell/instancetools.h"
#include "tests/shell/shellfixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace vxn::shell {

namespace {

// Sorted so the comparison does not depend on the order in which the journal stores its entries.
std::vector<std::string> Sources(std::vector<vxn::JournalEntry> entries) {
    std::vector<std::string> sources;
    for (const auto& e : entries)
        sources.push_back(e.source);
    std::sort(sources.begin(), sources.end());
    return sources;
}

TEST_F(ShellTest, PathsHandedOverGoOnTopCheckedAndRecordedWithRelativeOnesTakenFromTheSender) {
    notFirstRun();
    AppShell& shell = start();
    // An entry the user added, unchecked and not recorded.
    shell.window()->copyList()->add(QByteArray("/src/old.txt"), -1, gui::CopyListModel::AddMode::AddOnly);
    ASSERT_FALSE(shell.window()->isDockMode());
    // Wired as the program does it.
    const QString folder = path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SingleInstance instance(folder);
    // The empty message is this instance's own; Listening means it now owns the socket in folder,
    // where later starts find it.
    ASSERT_EQ(instance.claim({{}, "/"}), SingleInstance::Claim::Listening);
    // Forwards each received message to the shell the same way the program connects them.
    QObject::connect(&instance, &SingleInstance::received, &shell, [&shell](const InstanceMessage& m) {
        shell.receiveCommandLine(m.arguments, m.currentFolder);
    });
    // Counts copy requests, to show that a handover alone starts no copy while Autostart is off.
    QSignalSpy copies(shell.window(), &gui::MainWindow::copyRequested);

    const InstanceMessage later{{"+st", "/abs/a.txt", "sub dir/b.txt", "../c.txt"}, "/sender/here"};
    // ClaimFromAnotherStart sends later as a second start would; HandedOver means the listening
    // instance took it.
    ASSERT_EQ(test::ClaimFromAnotherStart(folder, later), SingleInstance::Claim::HandedOver);
    // Relative paths join the sender's folder, not this process's, and are not normalised
    // ("../c.txt" becomes "/sender/here/../c.txt"). The handed paths sit above the old entry in
    // reverse argument order: the last argument ends up first.
    EXPECT_EQ(listTexts(), (QStringList{"/sender/here/../c.txt", "/sender/here/sub dir/b.txt", "/abs/a.txt",
                                        "/src/old.txt"}));
    // Only the handed-over entries are checked; the user's entry keeps its state.
    EXPECT_EQ(checks(), (QList<bool>{true, true, true, false}));
    EXPECT_TRUE(shell.window()->isDockMode());
    // Only the three handed-over sources are recorded; the entry added with AddOnly is not.
    EXPECT_EQ(Sources(journal()), (std::vector<std::string>{"/abs/a.txt", "/sender/here/../c.txt",
                                                            "/sender/here/sub dir/b.txt"}));
    // Lets queued events run, so a copy started asynchronously would have reached the spy.
    QTest::qWait(20);
    EXPECT_EQ(copies.count(), 0); // Autostart is off
}

// The partial file's path without its .vx ending ("/backup/film.avi") is matched against the
// journal's targets, and relative names resolve against "/backup". A match moves that entry to the
// top, checks it and gives it the target. With no match the order stays as loaded and the status
// line reports that no pending copy continues.
TEST_F(ShellTest, AHandedOverPartialFileContinuesItsPendingCopy) {
    struct Case {
        const char* name;
        QByteArrayList arguments;
        QStringList list;
        QList<bool> checks;
        bool told; // the status line says no pending copy continues into it
    };
    const Case cases[] = {
        {"absolute", {"/backup/film.avi.vx"}, {"/src/film.avi", "/src/a.txt"}, {true, false}, false},
        {"relative, any case", {"film.avi.VX"}, {"/src/film.avi", "/src/a.txt"}, {true, false}, false},
        {"no such copy", {"/backup/other.vx"}, {"/src/a.txt", "/src/film.avi"}, {false, false}, true},
    };
    for (const Case& c : cases) {
        notFirstRun();
        // Source and target pairs: a.txt has no target, film.avi is pending into /backup/film.avi.
        writeJournal({{"/src/a.txt", ""}, {"/src/film.avi", "/backup/film.avi"}});
        AppShell& shell = start();
        // Cleared so the prefix check below sees only what this handover wrote.
        static_cast<gui::BatchWindow*>(shell.window())->showStatus(QString());
        shell.receiveCommandLine(c.arguments, "/backup");
        EXPECT_EQ(listTexts(), c.list) << c.name;
        EXPECT_EQ(checks(), c.checks) << c.name;
        // In the no-match row, row 0 is a.txt, which has no target.
        EXPECT_EQ(shell.window()->copyList()->targetAt(0), c.told ? QByteArray() : "/backup/film.avi")
            << c.name;
        EXPECT_EQ(shell.window()->statusLine()->text().startsWith(QStringLiteral("No pending copy")), c.told)
            << c.name;
        EXPECT_EQ(journal().size(), 2u) << c.name; // the journal is left as it was
        // A fresh shell per pass, so no entry or status carries into the next case.
        m_shell.reset();
    }
}

TEST_F(ShellTest, AHandOverBringsTheWindowBackFromTheTray) {
    notFirstRun();
    writeSetting(QStringLiteral("ToTray"), QStringLiteral("True"));
    AppShell& shell = start();
    ASSERT_TRUE(shell.trayIcon()->isPresent());
    shell.window()->hide();
    ASSERT_FALSE(shell.window()->isVisible());
    // A plain start while it runs: nothing is added.
    shell.receiveCommandLine({}, "/");
    EXPECT_TRUE(shell.window()->isVisible());
    EXPECT_FALSE(shell.window()->isMinimized());
    EXPECT_TRUE(listTexts().isEmpty());

    shell.window()->showMinimized();
    // A minimized window is restored as well, and the path is added.
    shell.receiveCommandLine({"+st", "/a.txt"}, "/");
    EXPECT_TRUE(shell.window()->isVisible());
    EXPECT_FALSE(shell.window()->isMinimized());
    EXPECT_EQ(listTexts(), QStringList{"/a.txt"});
}

// The copy is requested only when Autostart is on and at least one path arrives. The window closes
// and ended fires once after the batch finishes only when, in addition, Autoclose is on; Autoclose
// alone closes nothing.
TEST_F(ShellTest, AHandOverStartsACopyWithAutostartAsASendToStartDoes) {
    struct Case {
        const char* name;
        bool autostart, autoclose;
        QByteArrayList arguments;
        bool pressed, closed;
    };
    const Case cases[] = {
        {"autostart and autoclose", true, true, {"+st", "/a.txt"}, true, true},
        {"autostart only", true, false, {"+st", "/a.txt"}, true, false},
        {"autostart, no paths", true, true, {"+st"}, false, false},
        {"autostart, a plain start", true, true, {}, false, false},
        {"autoclose only", false, true, {"+st", "/a.txt"}, false, false},
    };
    for (const Case& c : cases) {
        notFirstRun();
        writeSetting(QStringLiteral("Autostart"), c.autostart ? "True" : "False");
        writeSetting(QStringLiteral("Autoclose"), c.autoclose ? "True" : "False");
        AppShell& shell = start();
        QSignalSpy copies(shell.window(), &gui::MainWindow::copyRequested);
        QSignalSpy ended(&shell, &AppShell::ended);
        shell.receiveCommandLine(c.arguments, "/");
        QTest::qWait(20);
        EXPECT_EQ(copies.count() > 0, c.pressed) << c.name;
        // Emitting finished directly stands in for the end of a batch without running a real copy.
        emit shell.window()->batch()->finished();
        QTest::qWait(20);
        EXPECT_EQ(!shell.window()->isVisible(), c.closed) << c.name;
        EXPECT_EQ(ended.count(), c.closed ? 1 : 0) << c.name;
        m_shell.reset();
        // Removes the journal so the next pass does not load this pass's entry.
        QFile::remove(journalPath());
    }
}

} // namespace

} // namespace vxn::shell
