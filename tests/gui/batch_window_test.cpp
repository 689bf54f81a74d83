// Whole batches driven through the real window: the Copy button, Stop!, the conflict dialog, the
// options that steer a copy, the speed limit, the block-size menu and the report window.

#include "engine/copy/copysession.h"
#include "gui/batch/batchcontroller.h"
#include "gui/batch/conflictdialog.h"
#include "gui/batch/reportwindow.h"
#include "tests/engine/faultyio.h"
#include "tests/gui/windowfixture.h"
#include "tests/support/qttesttools.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <deque>
#include <thread>

namespace vxn::gui {

namespace {

QByteArray Bytes(char c, int n) {
    return QByteArray(n, c);
}

using vxn::test::Read;
using vxn::test::Write;

// Answers the conflict dialogs as they open: clicks the named button, or "close" for the close box.
class DialogAnswers : public QObject {
  public:
    explicit DialogAnswers(std::deque<QString> script) : m_script(std::move(script)) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<ConflictDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++shown;
            labels.append(dialog->findChild<QLabel*>(QStringLiteral("Label2"))->text());
            const QString answer = m_script.empty() ? QStringLiteral("close") : m_script.front();
            if (!m_script.empty())
                m_script.pop_front();
            if (answer == QLatin1String("close"))
                dialog->close();
            else
                dialog->findChild<QPushButton*>(answer)->click();
        });
        m_timer.start();
    }
    int shown = 0;
    QStringList labels;

  private:
    std::deque<QString> m_script;
    QTimer m_timer;
};

class BatchWindowTest : public WindowTest {
  public:
    BatchWindowTest() {
        m_out = m_tmp.filePath(QStringLiteral("out"));
        m_window.setTargetFolder(m_out);
    }

    BatchController* batch() { return m_window.batch(); }
    QString source(const QString& name) { return m_driveA + QLatin1Char('/') + name; }
    QString target(const QString& name) { return m_out + QLatin1Char('/') + name; }

    void makeSources(const QList<std::pair<QString, QByteArray>>& files) {
        for (const auto& [name, data] : files)
            Write(source(name), data);
        m_window.refresh();
    }
    // Selects files in the pane and presses Copy; returns when the batch has ended.
    bool copy(const QStringList& names, int timeoutMs = 20000) {
        pane()->clearSelection();
        selectFiles(names);
        QSignalSpy finished(batch(), &BatchController::finished);
        QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
        return WaitFor([&] { return !batch()->running(); }, timeoutMs) && finished.count() == 1;
    }
    QString status() const { return m_window.statusLine()->text(); }
    // A batch ends with its summary ("Done: ..."), which the status line then shows: this is the
    // report line the copies themselves said last, before it.
    QString lastCopyLine() {
        const QStringList lines = QString::fromStdString(batch()->session().report().text())
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (lines.size() < 2 || !lines.last().contains(QStringLiteral("] Done: ")))
            return QStringLiteral("<no summary line at the end>");
        EXPECT_EQ(status(), lines.last().section(QStringLiteral("] "), 1));
        return lines[lines.size() - 2].section(QStringLiteral("] "), 1);
    }

    QString m_out;
};

} // namespace

TEST_F(BatchWindowTest, CopyFromStandardModeDocksWhileRunningAndComesBack) {
    makeSources({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    struct Seen {
        bool dock = false, menusOff = false, fieldOff = false, addOff = false;
        QString caption;
    } seen;
    QObject::connect(batch(), &BatchController::started, &m_window, [&] {
        seen = {m_window.isDockMode(), !menus().fileMenu->menuAction()->isEnabled(),
                !m_window.targetField()->isEnabled(), !m_window.addButton()->isEnabled(),
                m_window.copyButton()->text()};
    });
    ASSERT_TRUE(copy({"a.txt", "b.txt"}));
    EXPECT_TRUE(seen.dock && seen.menusOff && seen.fieldOff && seen.addOff);
    EXPECT_EQ(seen.caption, QStringLiteral("Stop!"));
    EXPECT_EQ(Read(target("a.txt")), "alpha");
    EXPECT_EQ(Read(target("b.txt")), "beta");
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(journalSources().isEmpty());
    EXPECT_FALSE(m_window.isDockMode());
    EXPECT_EQ(m_window.copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_TRUE(menus().optionsMenu->menuAction()->isEnabled());
    EXPECT_TRUE(m_window.targetField()->isEnabled());
    EXPECT_TRUE(m_window.addButton()->isEnabled());
    // Small files committed together are named in their lines ("b.txt: File copied!").
    const QString last = lastCopyLine();
    EXPECT_TRUE(last == QStringLiteral("File copied!") || last == QStringLiteral("b.txt: File copied!"))
        << last.toStdString();
    EXPECT_FALSE(m_window.progressTimer()->isActive());
}

// A folder sent to the window (as Send To puts it on the list) is copied whole by Copy, into the
// target folder under its own name, and its row leaves the list.
TEST_F(BatchWindowTest, AFolderOnTheListIsCopiedWholeAndItsRowLeaves) {
    makeSources({{"album/a.jpg", "alpha"}, {"album/2020/b.jpg", "beta"}});
    list()->addPaths({source(QStringLiteral("album"))}, -1, CopyListModel::AddMode::AddCheckedAndRecord);
    m_window.setDockMode(true);
    QSignalSpy finished(batch(), &BatchController::finished);
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 20000));
    EXPECT_EQ(Read(target(QStringLiteral("album/a.jpg"))), "alpha");
    EXPECT_EQ(Read(target(QStringLiteral("album/2020/b.jpg"))), "beta");
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(journalSources().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Done: 2 files in 2 folders copied, 0 skipped, 0 failed, 0 pending"));
}

// Files that failed are offered again at the batch's end, on the status line and in the report;
// the offer checks exactly them and copies them, leaving the list's other entries as they were.
TEST_F(BatchWindowTest, RetryFailedCopiesExactlyTheFilesThatFailed) {
    makeSources({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}, {"d.txt", "delta"}});
    list()->addPaths({source("a.txt"), source("b.txt"), source("c.txt")}, -1,
                     CopyListModel::AddMode::AddCheckedAndRecord);
    list()->addPaths({source("d.txt")}, -1, CopyListModel::AddMode::AddOnly); // waits, unchecked
    m_window.setDockMode(true);
    QFile::remove(source("b.txt")); // gone when the batch comes to them
    QFile::remove(source("c.txt"));
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 20000));
    EXPECT_EQ(Read(target("a.txt")), "alpha");
    QPushButton* offer = m_window.statusLine()->offerButton();
    ASSERT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->text(), QStringLiteral("Retry failed (2)"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Done: 1 copied"))) << status().toStdString();
    batch()->viewReport();
    ASSERT_NE(batch()->reportWindow(), nullptr);
    EXPECT_TRUE(batch()->reportWindow()->retryButton()->isVisible());
    EXPECT_EQ(batch()->reportWindow()->retryButton()->text(), QStringLiteral("&Retry failed (2)"));

    Write(source("b.txt"), "beta");
    Write(source("c.txt"), "gamma");
    QSignalSpy started(batch(), &BatchController::started);
    QTest::mouseClick(offer, Qt::LeftButton);
    ASSERT_EQ(started.count(), 1);
    EXPECT_FALSE(offer->isVisible()) << "the offer goes with the new batch";
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 20000));
    EXPECT_EQ(Read(target("b.txt")), "beta");
    EXPECT_EQ(Read(target("c.txt")), "gamma");
    EXPECT_FALSE(QFile::exists(target("d.txt"))) << "an entry that had not failed is left alone";
    EXPECT_EQ(list()->count(), 1);
    EXPECT_FALSE(offer->isVisible()) << "nothing failed this time";
    EXPECT_FALSE(batch()->reportWindow()->retryButton()->isVisible());
}

TEST_F(BatchWindowTest, NothingCheckedSaysSoAndChangesNothing) {
    QSignalSpy started(batch(), &BatchController::started);
    batch()->session().report().addReportLine("earlier");
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("No files selected!"));
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(m_window.isDockMode());
    EXPECT_EQ(m_window.copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_NE(batch()->session().report().text().find("earlier"), std::string::npos);
}

TEST_F(BatchWindowTest, AnEmptyTargetFieldCopiesIntoNewfilesInTheHomeFolder) {
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", m_tmp.filePath(QStringLiteral("home")).toLocal8Bit());
    QDir().mkpath(m_tmp.filePath(QStringLiteral("home")));
    makeSources({{"a.txt", "alpha"}});
    m_window.setTargetFolder(QString());
    const bool done = copy({"a.txt"});
    qputenv("HOME", oldHome);
    ASSERT_TRUE(done);
    EXPECT_EQ(m_window.targetFolder(), m_tmp.filePath(QStringLiteral("home/newfiles")));
    EXPECT_EQ(Read(m_tmp.filePath(QStringLiteral("home/newfiles/a.txt"))), "alpha");
}

TEST_F(BatchWindowTest, StopKeepsThePartialAndTheNextCopyResumesIt) {
    const QByteArray data = Bytes('d', 3 << 20).append(Bytes('e', 777));
    makeSources({{"big.bin", data}});
    batch()->session().speedBudget().setBudget(1024 * 512); // 1 MB/s: the copy takes three seconds
    bool indicatorShown = false, stripShown = false, speedShown = false;
    QObject::connect(batch(), &BatchController::started, &m_window,
                     [&] { indicatorShown = menus().speedLimitIndicator->isVisible(); });
    pane()->clearSelection();
    selectFiles({"big.bin"});
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        stripShown = stripShown || m_window.progressStrip()->isVisible();
        // The speed, then the batch's overall progress.
        speedShown = speedShown || (status().startsWith(QStringLiteral("big.bin... [")) &&
                                    status().contains(QStringLiteral(" KB/s] - file 1 of 1, ")));
        return batch()->session().progress().BytesDone.load() > (1 << 20) && speedShown;
    }));
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton); // Stop!
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }));
    EXPECT_TRUE(indicatorShown);
    EXPECT_TRUE(stripShown);
    EXPECT_FALSE(menus().speedLimitIndicator->isVisible());
    EXPECT_EQ(lastCopyLine(), QStringLiteral("Copying has been interrupted!"));
    EXPECT_EQ(checks(), QList<bool>{true});
    EXPECT_TRUE(m_window.isDockMode()) << "the list still holds the entry";
    EXPECT_TRUE(QFile::exists(target("big.bin.vx")));
    EXPECT_EQ(journalSources(), QStringList{source("big.bin")});

    batch()->session().speedBudget().setBudget(0);
    DialogAnswers answers({QStringLiteral("Command2")}); // Resume
    QSignalSpy finished(batch(), &BatchController::finished);
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(answers.shown, 1);
    EXPECT_TRUE(answers.labels.value(0).startsWith(source("big.bin") + QStringLiteral(" - ")));
    EXPECT_EQ(Read(target("big.bin")), data);
    EXPECT_FALSE(QFile::exists(target("big.bin.vx")));
    EXPECT_NE(batch()->session().report().text().find("Appending big.bin"), std::string::npos);
}

TEST_F(BatchWindowTest, EveryConflictAnswerDoesWhatItSays) {
    // A resume appends only to a start of the same source. An existing target is compared whole
    // before anything is appended to it: the old file's first block carries marks that differ from
    // the source, so a resume leaves it as it is; a true start is resumed.
    const QByteArray fresh = Bytes('N', (1 << 20) + 1000);
    const QByteArray old = Bytes('O', 512).append(Bytes('N', 1 << 20)).append(Bytes('O', 88));
    const QByteArray start = Bytes('N', 1 << 20);
    const struct {
        const char* button;
        int dialogs;
        QByteArray first, second;
        QByteArray existingFirst = {};
    } cases[] = {
        {"Command1", 2, fresh, old}, {"Command2", 2, old, old},     {"Command2", 2, fresh, old, start},
        {"Command3", 2, old, old},   {"Command6", 1, fresh, fresh}, {"Command5", 1, old, old},
        {"Command4", 1, old, old},   {"close", 2, old, old},
    };
    makeSources({{"a.txt", fresh}, {"b.txt", fresh}});
    for (const auto& c : cases) {
        QDir().mkpath(m_out);
        Write(target("a.txt"), c.existingFirst.isEmpty() ? old : c.existingFirst);
        Write(target("b.txt"), old);
        list()->clear();
        m_window.setDockMode(false);                            // skipped entries kept the window docked
        DialogAnswers answers({QString::fromLatin1(c.button)}); // later dialogs are closed: skip
        ASSERT_TRUE(copy({"a.txt", "b.txt"})) << c.button;
        EXPECT_EQ(answers.shown, c.dialogs) << c.button;
        EXPECT_EQ(Read(target("a.txt")), c.first) << c.button;
        EXPECT_EQ(Read(target("b.txt")), c.second) << c.button;
        EXPECT_FALSE(QFile::exists(target("a.txt.vx"))) << c.button;
    }
}

TEST_F(BatchWindowTest, DefaultActionAnswersWithoutADialog) {
    makeSources({{"a.txt", "new"}});
    QDir().mkpath(m_out);
    Write(target("a.txt"), "old");
    menus().defaultActions[4]->trigger(); // Skip
    DialogAnswers answers({});
    ASSERT_TRUE(copy({"a.txt"}));
    EXPECT_EQ(answers.shown, 0);
    EXPECT_EQ(Read(target("a.txt")), "old");
    // The target is reported as it stands: nothing is renamed before the decision.
    EXPECT_EQ(lastCopyLine(), target("a.txt") + QStringLiteral(" exists!"));
}

TEST_F(BatchWindowTest, ReadErrorsFollowDontIgnoreErrors) {
    const QByteArray data = Bytes('r', 512 * 8);
    makeSources({{"bad.bin", data}, {"next.txt", "next"}});
    vxn::test::FaultyIo io;
    io.addBadRange(600, 601);
    batch()->setBlockIo(&io);

    menus().dontIgnoreErrors->trigger(); // on: stop at the first unreadable block
    ASSERT_TRUE(copy({"bad.bin", "next.txt"}));
    EXPECT_EQ(lastCopyLine(), QStringLiteral("Break: error read block 513"));
    EXPECT_EQ(checks(), (QList<bool>{true, true}));
    EXPECT_FALSE(QFile::exists(target("next.txt"))) << "the batch stopped";

    menus().dontIgnoreErrors->trigger(); // off: zeros, and the batch goes on
    list()->clear();
    m_window.setDockMode(false);
    QFile::remove(target("bad.bin.vx"));
    ASSERT_TRUE(copy({"bad.bin", "next.txt"}));
    QByteArray expected = data;
    expected.replace(600, 424, Bytes('\0', 424)); // what the disk gave before the bad byte is kept
    EXPECT_EQ(Read(target("bad.bin")), expected);
    EXPECT_EQ(Read(target("next.txt")), "next");
    EXPECT_NE(batch()->session().report().text().find(
                  "Unreadable data in 512 bytes at position 513, written as zeros"),
              std::string::npos);
}

// A disk whose every read takes a long time, as a failing one does while it retries.
class SlowDisk : public vxn::BlockIo {
  public:
    ssize_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return BlockIo::pread(fd, buffer, count, offset);
    }
    ssize_t copyRange(int, std::int64_t, int, std::int64_t, std::size_t) override {
        errno = EXDEV;
        return -1;
    }
};

TEST_F(BatchWindowTest, TheWindowStaysAliveWhileAReadBlocks) {
    makeSources({{"slow.bin", Bytes('s', 512 * 1024)}});
    SlowDisk disk;
    batch()->setBlockIo(&disk);
    pane()->clearSelection();
    selectFiles({"slow.bin"});
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    // While the worker sleeps in a read, the 500 ms tick still shows the speed...
    ASSERT_TRUE(WaitFor([&] { return status().contains(QStringLiteral(" KB/s] - file 1 of 1, ")); }, 3000));
    // ...and Stop! is taken: the copy ends at its next checkpoint.
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 5000));
    EXPECT_EQ(lastCopyLine(), QStringLiteral("Copying has been interrupted!"));
    batch()->setBlockIo(nullptr);
}

TEST_F(BatchWindowTest, AFullTargetStopsTheBatch) {
    QDir().mkpath(m_out);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + m_out.toStdString() + "' 2>/dev/null").c_str()) !=
        0)
        GTEST_SKIP() << "no tmpfs mounts here";
    makeSources({{"big.bin", Bytes('b', 256 * 1024)}, {"small.txt", "s"}});
    const bool done = copy({"big.bin", "small.txt"});
    const bool smallCopied = QFile::exists(target("small.txt"));
    const bool partialWritten = QFile::exists(target("big.bin.vx"));
    std::system(("umount '" + m_out.toStdString() + "'").c_str());
    ASSERT_TRUE(done);
    // The free space is looked at before the first write: nothing is written at all.
    EXPECT_TRUE(lastCopyLine().startsWith(QStringLiteral("Not enough space for ") + target("big.bin") + ": "))
        << lastCopyLine().toStdString();
    EXPECT_FALSE(partialWritten);
    EXPECT_FALSE(smallCopied);
    EXPECT_EQ(checks(), (QList<bool>{true, true}));
}

TEST_F(BatchWindowTest, EntriesDeletedWhileABatchRunsAreNeverCopiedOrConfused) {
    makeSources({{"a.bin", Bytes('a', 1 << 20)}, {"b.txt", "b"}, {"c.txt", "c"}});
    batch()->session().speedBudget().setBudget(1024 * 512);
    pane()->clearSelection();
    selectFiles({"a.bin", "b.txt", "c.txt"});
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return batch()->session().progress().BytesDone.load() > 0; }));
    list()->deleteRow(list()->rowOf(list()->idAt(1))); // b.txt, while a.bin is copied
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }));
    EXPECT_TRUE(QFile::exists(target("a.bin")));
    EXPECT_FALSE(QFile::exists(target("b.txt")));
    EXPECT_EQ(Read(target("c.txt")), "c");
    EXPECT_EQ(list()->count(), 0);

    // Clearing the whole list while a file is copied: the file still completes, nothing crashes.
    QFile::remove(target("a.bin"));
    pane()->clearSelection();
    selectFiles({"a.bin", "c.txt"});
    menus().defaultActions[2]->trigger(); // rewrite c.txt without asking
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return batch()->session().progress().BytesDone.load() > 0; }));
    menus().clearList->trigger();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }));
    EXPECT_TRUE(QFile::exists(target("a.bin")));
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(BatchWindowTest, ClosingTheWindowStopsTheCopyAndKeepsItsPartialFile) {
    makeSources({{"big.bin", Bytes('c', 4 << 20)}});
    batch()->session().speedBudget().setBudget(1024 * 512);
    pane()->clearSelection();
    selectFiles({"big.bin"});
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return batch()->session().progress().BytesDone.load() > 0; }));
    m_window.close();
    EXPECT_FALSE(batch()->running());
    EXPECT_TRUE(QFile::exists(target("big.bin.vx")));
    EXPECT_FALSE(QFile::exists(target("big.bin")));
    EXPECT_EQ(journalSources(), QStringList{source("big.bin")});
    const auto entries = m_journal.journalLoad().entries;
    EXPECT_EQ(QString::fromStdString(entries.at(0).target), target("big.bin"));
}

TEST_F(BatchWindowTest, ClosingWhileTheQuestionWaitsStopsAtOnceAndTouchesNothing) {
    makeSources({{"a.txt", Bytes('N', 5000)}});
    QDir().mkpath(m_out);
    Write(target("a.txt"), "the user's file");
    // As SIGTERM does: the close arrives while the question's own loop runs.
    bool closed = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!closed && qobject_cast<ConflictDialog*>(QApplication::activeModalWidget())) {
            closed = true;
            m_window.close();
        }
    });
    closer.start();
    list()->clear();
    m_window.setDockMode(false);
    ASSERT_TRUE(copy({"a.txt"}));
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(batch()->abandoned()) << "the copy had to be given up instead of being stopped";
    EXPECT_EQ(Read(target("a.txt")), "the user's file");
    EXPECT_FALSE(QFile::exists(target("a.txt.vx")));
    EXPECT_NE(batch()->session().report().text().find("Copying has been interrupted!"), std::string::npos);
}

TEST_F(BatchWindowTest, SpeedLimitAnswersSetTheBudgetAndBothCaptions) {
    const struct {
        const char* answer;
        std::int64_t budget;
        const char* slCaption;
        bool indicatorHidden;
    } cases[] = {
        {"100", 51200, "&Speed limit: 100 KB/s...", false},
        {"abc", 51200, "&Speed limit: 100 KB/s...", false},
        {"99999999", 51200, "&Speed limit: 100 KB/s...", false},
        {"12.5", 6144, "&Speed limit: 12 KB/s...", false},
        {"-5", -2560, "&Speed limit: -5 KB/s...", false},
        {"0", 0, "&Set speed limit...", true},
    };
    menus().speedLimitIndicator->setVisible(true);
    for (const auto& c : cases) {
        m_prompt.answers = {QString::fromLatin1(c.answer)};
        menus().setSpeedLimit->trigger();
        EXPECT_EQ(batch()->session().speedBudget().budget(), c.budget) << c.answer;
        EXPECT_EQ(menus().setSpeedLimit->text(), QString::fromLatin1(c.slCaption)) << c.answer;
        if (c.indicatorHidden) {
            EXPECT_FALSE(menus().speedLimitIndicator->isVisible()) << c.answer;
        }
    }
    EXPECT_EQ(m_prompt.questions.first().title, QStringLiteral("Speed limit"));
    EXPECT_EQ(m_prompt.questions.first().defaultText, QStringLiteral("0"));
    EXPECT_EQ(m_prompt.questions[1].defaultText, QStringLiteral("100"));
    m_prompt.answers = {QString()}; // Cancel
    menus().setSpeedLimit->trigger();
    EXPECT_EQ(batch()->session().speedBudget().budget(), 0);
}

TEST_F(BatchWindowTest, BlockSizeMenuSetsTheSizeForTheNextFile) {
    QSignalSpy saved(&m_window, &MainWindow::blockSizeSaveRequested);
    menus().blockSizes[3]->trigger();
    EXPECT_EQ(menus().saveBlockSizeAsDefault->text(), QStringLiteral("Save 4096 as default"));
    EXPECT_EQ(batch()->session().blockSize(), 4096);
    menus().blockSizes[0]->trigger(); // "Nothing, thanks!"
    EXPECT_EQ(m_window.blockSize(), 4096);
    menus().saveBlockSizeAsDefault->trigger();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toInt(), 4096);
}

TEST_F(BatchWindowTest, ReportWindowShowsASnapshotAndIsBroughtForward) {
    batch()->viewReport();
    ReportWindow* first = batch()->reportWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->windowTitle().startsWith(QStringLiteral("Report. Opened at ")));
    EXPECT_TRUE(first->textBox()->toPlainText().isEmpty());
    first->close();
    ASSERT_TRUE(WaitFor([&] { return batch()->reportWindow() == nullptr; }));

    makeSources({{"a.txt", "alpha"}});
    ASSERT_TRUE(copy({"a.txt"}));
    menus().viewReport->trigger();
    ReportWindow* report = batch()->reportWindow();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->textBox()->toPlainText().contains(QStringLiteral("] File copied!")));
    menus().viewReport->trigger();
    EXPECT_EQ(batch()->reportWindow(), report) << "an open report is brought forward, not reloaded";
    report->resize(640, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(report->textBox()->geometry(), report->rect());
}

TEST_F(BatchWindowTest, TheTrayTipIsSentOnlyWhenItsTextChanges) {
    // 4 MiB in 512-byte blocks: a checkpoint every 128 KiB, each refreshing the tip, while the
    // percentage moves only with the 500 ms tick.
    makeSources({{"big.bin", Bytes('t', 4 << 20)}});
    QStringList tips;
    QObject::connect(batch(), &BatchController::progressTip, &m_window,
                     [&](const QString& tip) { tips.append(tip); });
    const QString progress = source("big.bin") + QStringLiteral(" - ");
    for (int run = 1; run <= 2; ++run) {
        tips.clear();
        QFile::remove(target("big.bin"));
        ASSERT_TRUE(copy({"big.bin"})) << run;
        ASSERT_FALSE(tips.isEmpty()) << run;
        EXPECT_EQ(tips.last(), QStringLiteral("Vexanor")) << run;
        // The second batch shows its progress again, though it may read as the first one's last.
        EXPECT_TRUE(tips.first().startsWith(progress)) << run << ": " << tips.first().toStdString();
        for (int i = 1; i < tips.size(); ++i)
            EXPECT_NE(tips[i], tips[i - 1]) << run << ": sent twice at " << i;
    }
}

// A file that could not be copied (here onto itself) is not bound to that folder: the next Copy
// sends it to the folder Copy to names then.
TEST_F(BatchWindowTest, AFileThatCouldNotStartGoesToTheNextCopyToFolder) {
    makeSources({{"a.txt", "alpha"}});
    m_window.setTargetFolder(m_driveA);
    ASSERT_TRUE(copy({"a.txt"}));
    EXPECT_EQ(lastCopyLine(), QStringLiteral("Can't copy file to itself!"));
    ASSERT_EQ(list()->count(), 1);
    EXPECT_TRUE(list()->targetAt(0).isEmpty()) << list()->targetAt(0).toStdString();

    // Checked again on the list, with another Copy to folder.
    m_window.setTargetFolder(m_out);
    list()->setChecked(list()->idAt(0), true);
    QSignalSpy finished(batch(), &BatchController::finished);
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(Read(target("a.txt")), "alpha") << batch()->session().report().text();
    EXPECT_EQ(list()->count(), 0);
}

} // namespace vxn::gui
