// Problems of the journal reach the user: the status line shows them and the report keeps them.

#include "gui/batch/batchcontroller.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/qttesttools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>

namespace vxn::shell {

namespace {

QString Status(AppShell& shell) {
    return shell.window()->statusLine()->text();
}

bool Reported(AppShell& shell, const QString& message) {
    return QString::fromStdString(shell.window()->batch()->session().report().text()).contains(message);
}

TEST_F(ShellTest, ADamagedJournalFoundAtStartIsShown) {
    notFirstRun();
    QDir().mkpath(m_env.dataFolder());
    QFile damaged(journalPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("this is no journal at all");
    damaged.close();

    AppShell& shell = start();
    EXPECT_TRUE(vxn::test::PumpUntil([&] { return !Status(shell).isEmpty(); })) << "nothing was shown";
    EXPECT_TRUE(Reported(shell, Status(shell))) << Status(shell).toStdString();
}

TEST_F(ShellTest, AJournalThatCannotBeSavedIsShown) {
    notFirstRun();
    AppShell& shell = start();
    ASSERT_TRUE(Status(shell).isEmpty());
    // The journal's folder turns into a file: no save can succeed there any more.
    ASSERT_TRUE(QDir(m_env.dataFolder()).removeRecursively());
    QFile blocker(m_env.dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    shell.window()->addToCopyList(path(QStringLiteral("a.txt")), 0,
                                  gui::CopyListModel::AddMode::AddCheckedAndRecord);
    EXPECT_TRUE(vxn::test::PumpUntil([&] { return !Status(shell).isEmpty(); })) << "nothing was shown";
    EXPECT_TRUE(Reported(shell, Status(shell))) << Status(shell).toStdString();
    EXPECT_EQ(shell.window()->copyList()->count(), 1); // the list goes on regardless
}

} // namespace

} // namespace vxn::shell
