// "Retry damaged areas" and "Fill damaged areas from another copy...": the copies selected in the
// file pane get their damaged areas read again on the worker, while the window shows a running batch.

#include "engine/copy/damagemap.h"
#include "engine/io/copymark.h"
#include "gui/batch/batchcontroller.h"
#include "gui/window/damagecommands.h"
#include "tests/gui/desktopfixture.h"
#include "tests/support/qttesttools.h"

#include <QFile>
#include <QLabel>

#include <sys/stat.h>

namespace vxn::gui {

namespace {

// 64 KiB source; the damaged range [4096, 8192) lies well inside it.
constexpr int kSize = 64 * 1024;

// The source photo.raw lives on driveB, and the damaged copies go in driveA's "copies" folder, so
// the pane lists only the files a test puts there.
class DamageCommandsTest : public DesktopWindowTest {
  public:
    // The source is written here, before any makeDamagedCopy, which stats it to stamp the map.
    DamageCommandsTest() {
        m_data = QByteArray(kSize, '\0');
        for (int i = 0; i < kSize; ++i)
            m_data[i] = char(i * 7 + i / 251);
        m_copies = m_driveA + QStringLiteral("/copies");
        QDir().mkpath(m_copies);
        m_source = m_driveB + QStringLiteral("/photo.raw");
        Write(m_source, m_data);
    }

    // A copy of photo.raw whose bytes [4096, 8192) were written as zeros, with its map.
    QString makeDamagedCopy(const QString& name, bool mapNamesSource = true) {
        const QString copy = m_copies + QLatin1Char('/') + name;
        QByteArray bytes = m_data;
        // Replace 4096 bytes starting at offset 4096 with zeros, matching the range the map
        // records.
        bytes.replace(4096, 4096, QByteArray(4096, '\0'));
        Write(copy, bytes);
        vxn::DamageMap damage;
        // The map records the same damage as offset 4096 and length 4096, so a whole repair
        // recovers 4096 bytes per copy.
        damage.add(4096, 4096);
        std::string text = vxn::FormatDamageMap(damage, kSize, kSize);
        // With mapNamesSource false the map names no source, so Fill has to ask the user for it.
        if (mapNamesSource)
            vxn::AddMapfileSource(text, m_source.toStdString());
        // The stamp records the source's size and its modification time in nanoseconds, for
        // example 5 s and 200 ns give 5 000 000 200, so a source rewritten later no longer
        // matches.
        struct stat st {};
        ::stat(QFile::encodeName(m_source).constData(), &st);
        const vxn::SourceStamp stamp{
            kSize, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec, 0, 0};
        EXPECT_TRUE(vxn::WriteMapfile(vxn::DamageMapPathOf(copy.toStdString()), text, &stamp));
        return copy;
    }

    // ASSERT_TRUE in a void helper returns from the helper only, so a failed open stops the write
    // but not the test.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // An unreadable file gives an empty array, so comparisons with m_data fail instead of
    // throwing.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The map sits beside the copy as its name plus ".vxmap"; a copy made whole loses its map.
    static bool HasMap(const QString& copy) { return QFile::exists(copy + QStringLiteral(".vxmap")); }

    void showCopies(const QStringList& selected) {
        ASSERT_TRUE(m_window.setFolder(m_copies));
        selectFiles(selected);
    }
    // Polls until the batch stops running; returns false if it is still running when the limit of
    // 10000 given to WaitFor runs out.
    bool repairEnds() {
        return WaitFor([&] { return !m_window.batch()->running(); }, 10000);
    }
    QString status() const { return m_window.statusLine()->text(); }
    QString report() const { return QString::fromStdString(m_window.batch()->session().report().text()); }

    QByteArray m_data;
    QString m_copies, m_source;
};

} // namespace

// Two damaged copies and plain.txt, which has no map, are selected, and three.raw is not;
// plain.txt must be skipped without a message.
TEST_F(DamageCommandsTest, RetryReadsTheSelectedDamagedCopiesAgainFromTheSourceTheirMapNames) {
    const QString first = makeDamagedCopy(QStringLiteral("one.raw"));
    const QString second = makeDamagedCopy(QStringLiteral("two.raw"));
    const QString untouched = makeDamagedCopy(QStringLiteral("three.raw"));
    Write(m_copies + QStringLiteral("/plain.txt"), "no map");
    showCopies({QStringLiteral("one.raw"), QStringLiteral("two.raw"), QStringLiteral("plain.txt")});

    menus().retryDamagedAreas->trigger();
    // trigger returns while the repair is still running, so the batch counts as running at once.
    EXPECT_TRUE(m_window.batch()->running()) << "the repair runs on the worker";
    // While the batch runs, the Copy button turns into the Stop button.
    EXPECT_EQ(m_window.copyButton()->text(), QStringLiteral("Stop!"));
    ASSERT_TRUE(repairEnds());

    EXPECT_EQ(Read(first), m_data);
    EXPECT_EQ(Read(second), m_data);
    EXPECT_FALSE(HasMap(first));
    EXPECT_FALSE(HasMap(second));
    EXPECT_TRUE(HasMap(untouched)) << "a copy not selected is left alone";
    EXPECT_NE(Read(untouched), m_data);
    EXPECT_TRUE(report().contains(first + QStringLiteral(" is now whole"))) << report().toStdString();
    EXPECT_TRUE(report().contains(second + QStringLiteral(" is now whole"))) << report().toStdString();
    // Two copies each regained 4096 bytes, so 8192 in all.
    EXPECT_EQ(status(), QStringLiteral("Done: 2 whole now, 8192 bytes recovered"));
    EXPECT_EQ(m_window.copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(m_window.isDockMode()) << "the file pane the copies were chosen in stays in view";
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(DamageCommandsTest, WithoutADamagedCopySelectedTheUserIsToldWhatToSelect) {
    makeDamagedCopy(QStringLiteral("one.raw"));
    Write(m_copies + QStringLiteral("/plain.txt"), "no map");
    showCopies({QStringLiteral("plain.txt")});
    // messages is cleared on each pass, so each command must show exactly one message of its own,
    // naming the map file to select, and start no batch.
    for (QAction* command : {menus().retryDamagedAreas, menus().fillDamagedAreas}) {
        m_dialogs.messages.clear();
        command->trigger();
        EXPECT_FALSE(m_window.batch()->running());
        ASSERT_EQ(m_dialogs.messages.size(), 1) << command->text().toStdString();
        EXPECT_TRUE(m_dialogs.messages[0].text.contains(QStringLiteral("NAME.vxmap")));
    }
}

// The source is gone and a good backup is offered. The file question opens in the source's folder,
// and the copy stays as it was because the source the map names cannot be read for its check.
TEST_F(DamageCommandsTest, FillAsksForTheOtherCopyAndReadsTheDamagedAreasFromIt) {
    const QString copy = makeDamagedCopy(QStringLiteral("one.raw"));
    const QString backup = m_driveA + QStringLiteral("/backup.raw");
    Write(backup, m_data);
    QFile::remove(m_source); // the damaged disc itself is gone: the map still names it
    showCopies({QStringLiteral("one.raw")});
    m_dialogs.files = {backup};

    menus().fillDamagedAreas->trigger();
    ASSERT_TRUE(repairEnds());
    ASSERT_EQ(m_dialogs.fileQuestions.size(), 1);
    EXPECT_EQ(m_dialogs.fileQuestions[0].title, QStringLiteral("Another copy of one.raw"));
    EXPECT_EQ(m_dialogs.fileQuestions[0].start, m_driveB) << "it opens where the source was";
    // The source must still be there for its size and date to be checked.
    EXPECT_NE(Read(copy), m_data);
    EXPECT_TRUE(report().contains(QStringLiteral("Can't read ") + m_source)) << report().toStdString();
    // The copy counts as left alone, and nothing was recovered.
    EXPECT_EQ(status(), QStringLiteral("Done: 1 left alone, 0 bytes recovered"));

    Write(m_source, m_data); // a later date now: no longer the file the copy was made from
    // The backup is offered again as the answer for the second run.
    m_dialogs.files = {backup};
    menus().fillDamagedAreas->trigger();
    ASSERT_TRUE(repairEnds());
    EXPECT_TRUE(report().contains(QStringLiteral("is not the file"))) << report().toStdString();
    EXPECT_NE(Read(copy), m_data);
}

// The map names no source, so Fill first asks for the file the copy was made from and then for the
// other copy.
TEST_F(DamageCommandsTest, FillFromACopyThatAgreesMakesTheCopyWholeAndAMapWithoutSourceAsksForIt) {
    const QString copy = makeDamagedCopy(QStringLiteral("one.raw"), false);
    const QString backup = m_driveA + QStringLiteral("/backup.raw");
    Write(backup, m_data);
    showCopies({QStringLiteral("one.raw")});

    m_dialogs.files = {}; // the source question cancelled: nothing happens
    menus().fillDamagedAreas->trigger();
    EXPECT_FALSE(m_window.batch()->running());
    // Cancelling the source question stops everything after it: one question was asked and no
    // batch started.
    EXPECT_EQ(m_dialogs.fileQuestions.size(), 1);

    // The questions are cleared so the count of two belongs to the second run only: first the
    // source, then the backup.
    m_dialogs.fileQuestions.clear();
    m_dialogs.files = {m_source, backup};
    menus().fillDamagedAreas->trigger();
    ASSERT_TRUE(repairEnds());
    ASSERT_EQ(m_dialogs.fileQuestions.size(), 2);
    EXPECT_EQ(m_dialogs.fileQuestions[0].title, QStringLiteral("The file one.raw was copied from"));
    EXPECT_EQ(Read(copy), m_data);
    EXPECT_FALSE(HasMap(copy));
    EXPECT_TRUE(report().contains(copy + QStringLiteral(" is now whole"))) << report().toStdString();
    // Only the start is checked; the recovered byte count is not compared.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Done: 1 whole now"))) << status().toStdString();
}

TEST_F(DamageCommandsTest, FillFromAFileThatDiffersWritesNothing) {
    const QString copy = makeDamagedCopy(QStringLiteral("one.raw"));
    QByteArray other = m_data;
    // Only the last byte differs, and it lies outside the damaged range, yet the file is still
    // refused as holding different data.
    other[kSize - 1] = char(other[kSize - 1] ^ 1);
    const QString stranger = m_driveA + QStringLiteral("/stranger.raw");
    Write(stranger, other);
    showCopies({QStringLiteral("one.raw")});
    m_dialogs.files = {stranger};
    menus().fillDamagedAreas->trigger();
    ASSERT_TRUE(repairEnds());
    EXPECT_TRUE(report().contains(QStringLiteral("does not hold the same data"))) << report().toStdString();
    EXPECT_TRUE(HasMap(copy));
    // The damaged range is still all zeros and the map is kept, so nothing was written to the
    // copy.
    EXPECT_EQ(Read(copy).mid(4096, 4096), QByteArray(4096, '\0'));
}

} // namespace vxn::gui
