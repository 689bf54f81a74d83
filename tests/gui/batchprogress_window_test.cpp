// The whole batch's progress in the window: the status line and the tray tip.

#include "engine/io/blockio.h"
#include "gui/batch/batchcontroller.h"
#include "gui/batch/windowcopyhost.h"
#include "tests/gui/windowfixture.h"

#include <QLabel>
#include <QSignalSpy>

#include <chrono>
#include <thread>

namespace vxn::gui {

TEST(TrayTip, TheCopysTipAndTheBatchsPartFitTheTray) {
    const QString overall = QStringLiteral("file 12 of 2,999 (15 %), 3 min left");
    const struct {
        QString fileTip, overall, tip;
    } cases[] = {
        // No batch part yet: the copy's tip as it always was.
        {QStringLiteral("/a.txt - 5 %"), QString(), QStringLiteral("/a.txt - 5 %")},
        {QStringLiteral("/a.txt - 5 %"), overall, QStringLiteral("/a.txt - 5 % - ") + overall},
        // Too long together: the folders give way, the name and both percentages stay.
        {QStringLiteral("/home/user/films/holiday/video.mkv - 42 %"), overall,
         QStringLiteral("/home/us") + QChar(0x2026) + QStringLiteral("video.mkv - 42 % - ") + overall},
        // No room for both: the copy's own tip.
        {QStringLiteral("/home/user/video.mkv - 42 %"), QString(60, QLatin1Char('x')),
         QStringLiteral("/home/user/video.mkv - 42 %")},
    };
    for (const auto& c : cases) {
        const QString tip = WindowCopyHost::trayTip(c.fileTip, c.overall);
        EXPECT_EQ(tip, c.tip) << c.fileTip.toStdString();
        EXPECT_LE(tip.size(), WindowCopyHost::kTrayTipLength) << tip.toStdString();
    }
    // A character of two UTF-16 units is never cut in half (here it straddles the cut).
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString tip = WindowCopyHost::trayTip(
        QString(20, QLatin1Char('e')).replace(3, 1, emoji) + QStringLiteral("/a - 1 %"), overall, 50);
    for (int i = 0; i < tip.size(); ++i) {
        if (tip[i].isHighSurrogate()) {
            EXPECT_TRUE(i + 1 < tip.size() && tip[i + 1].isLowSurrogate()) << tip.toStdString();
        } else if (tip[i].isLowSurrogate()) {
            EXPECT_TRUE(i > 0 && tip[i - 1].isHighSurrogate()) << tip.toStdString();
        }
    }
}

class BatchProgressWindowTest : public WindowTest {
  public:
    BatchProgressWindowTest() { m_window.setTargetFolder(m_tmp.filePath(QStringLiteral("out"))); }
    BatchController* batch() { return m_window.batch(); }
    QString status() const { return m_window.statusLine()->text(); }
    // Puts `count` files of `size` bytes on the copy list, checked.
    void addFiles(const QString& stem, int count, int size) {
        const QString folder = m_tmp.filePath(stem);
        QDir().mkpath(folder);
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QFile f(folder + QStringLiteral("/%1%2.bin").arg(stem).arg(i, 4, 10, QLatin1Char('0')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(size));
            paths.append(f.fileName());
        }
        list()->addPaths(paths, -1, CopyListModel::AddMode::AddCheckedAndRecord);
    }
};

TEST_F(BatchProgressWindowTest, StatusLineAndTrayTipShowTheWholeBatch) {
    addFiles(QStringLiteral("big"), 3, 96 * 1024);
    batch()->session().speedBudget().setBudget(128 * 512); // 128 KB/s: two seconds for all three
    QStringList statuses, tips;
    QObject::connect(batch(), &BatchController::progressTip, &m_window,
                     [&](const QString& tip) { tips.append(tip); });
    QSignalSpy finished(batch(), &BatchController::finished);
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor(
        [&] {
            if (statuses.isEmpty() || statuses.last() != status())
                statuses.append(status());
            return finished.count() == 1;
        },
        20000));
    batch()->session().speedBudget().setBudget(0);

    // "big0001.bin... [128 KB/s] - file 2 of 3, 160.0 KB of 288.0 KB (55 %)"
    const QRegularExpression line(QStringLiteral(
        R"(^big000(\d)\.bin\.\.\. \[[\d.,]+ KB/s\] - file (\d) of 3, [\d.,]+ (bytes|KB) of 288[.,]0 KB \((\d+) %\)$)"));
    int matched = 0;
    for (const QString& s : statuses) {
        const QRegularExpressionMatch m = line.match(s);
        if (!m.hasMatch())
            continue;
        ++matched;
        EXPECT_EQ(m.captured(1).toInt() + 1, m.captured(2).toInt()) << s.toStdString();
        EXPECT_LE(m.captured(4).toInt(), 100);
    }
    EXPECT_GE(matched, 2) << statuses.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(tips.begin(), tips.end(), [](const QString& t) {
        return t.contains(QStringLiteral(" % - file ")) && t.contains(QStringLiteral(" of 3 ("));
    })) << tips.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tips.last(), QStringLiteral("Vexanor"));
    EXPECT_EQ(list()->count(), 0);
}

namespace {

// A disk where every copy of a run takes a few milliseconds: many small files take a while.
class SteadyDisk : public vxn::BlockIo {
  public:
    ssize_t copyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset,
                      std::size_t count) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        return BlockIo::copyRange(in, inOffset, out, outOffset, count);
    }
};

} // namespace

TEST_F(BatchProgressWindowTest, ManySmallFilesShowTheBatchsProgressNotEachFilesLines) {
    addFiles(QStringLiteral("small"), 400, 4096);
    SteadyDisk disk;
    batch()->setBlockIo(&disk);
    QSignalSpy finished(batch(), &BatchController::finished);
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    // Once the tick has shown the progress, the status line keeps it until the batch ends: the
    // lines of each file ("Please wait...", "File copied!") go to the report only.
    const QRegularExpression progress(
        QStringLiteral(R"(^small\d{4}\.bin\.\.\. \[[\d.,]+ KB/s\] - file (\d+) of 400, .* \((\d+) %\).*$)"));
    bool shown = false;
    int lastFile = 0;
    QStringList others;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (finished.count() == 1)
                return true;
            const QRegularExpressionMatch m = progress.match(status());
            if (m.hasMatch()) {
                shown = true;
                EXPECT_GE(m.captured(1).toInt(), lastFile) << status().toStdString();
                lastFile = m.captured(1).toInt();
            } else if (shown) {
                others.append(status());
            }
            return false;
        },
        60000));
    batch()->setBlockIo(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_GT(lastFile, 1);
    EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("Done: 400 copied"))) << status().toStdString();
}

} // namespace vxn::gui
