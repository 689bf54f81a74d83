/*
 * Unit tests of FileInfoText's static text helpers: size grouping, shortening of long folder
 * names, joining a folder and a name, the information message and menu captions. Each helper is
 * tested on its own with plain values, and most cases sit in tables that are checked row by row.
 */
#include "gui/panes/fileinfotext.h"
#include "tests/gui/testfiles.h"

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

TEST(FileInfoText, GroupsSizeDigitsInAtMostFourGroups) {
    // Each row is a size and the text expected for it; the streamed size names the failing row.
    const struct {
        std::int64_t size;
        const char* text;
    } cases[] = {
        {0, "0"},
        {5, "5"},
        {999, "999"},
        {1000, "1 000"},
        {1234, "1 234"},
        {100000, "100 000"},
        {1234567, "1 234 567"},
        {123456789, "123 456 789"},
        {1234567890, "1 234 567 890"},
        {12345678901, "12 345 678 901"},
        {123456789012, "123 456 789 012"},
        // Beyond three groups of three, the remaining digits stay together in front.
        {1234567890123, "1234 567 890 123"},
        {INT64_MAX, "9223372036 854 775 807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileInfoText::groupedSize(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(FileInfoText, FolderLongerThanFortyCharactersIsCutFromTheLeft) {
    // "/" followed by 39 letters is exactly 40 characters, the longest folder text that is left as
    // it is.
    const QString forty = QStringLiteral("/") + QString(39, QLatin1Char('f'));
    ASSERT_EQ(forty.size(), 40);
    EXPECT_EQ(FileInfoText::folderText(forty), forty);
    EXPECT_EQ(FileInfoText::folderText(QStringLiteral("/")), QStringLiteral("/"));

    // 41 characters are cut to "..." plus the last 40, which makes 43 characters and drops the
    // leading "/".
    const QString fortyOne = QStringLiteral("/a") + QString(39, QLatin1Char('f'));
    const QString shown = FileInfoText::folderText(fortyOne);
    EXPECT_EQ(shown.size(), 43);
    EXPECT_EQ(shown, QStringLiteral("...a") + QString(39, QLatin1Char('f')));
}

TEST(FileInfoText, FullPathHasExactlyOneSeparatorBeforeTheName) {
    // fullPath adds a separator only when the folder does not already end in one; an empty name
    // leaves the folder with its separator.
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/home/ann", "a.txt", "/home/ann/a.txt"},
        {"/", "a.txt", "/a.txt"}, // a root keeps its single separator
        {"/media/disk/", "a.txt", "/media/disk/a.txt"},
        {"/home/ann", "", "/home/ann/"}, // no file: the folder with its separator
        {"/with blanks/x", "a b.txt", "/with blanks/x/a b.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileInfoText::fullPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.path));
}

TEST(FileInfoText, InformationListsPathPlainSizeAndDate) {
    // information splits into five lines: the path, a blank line, the size in plain digits, a
    // blank line and the date in the locale's short format.
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6));
    const QStringList lines =
        FileInfoText::information(QStringLiteral("/d/big.bin"), 1234567, when).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("/d/big.bin"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Size: 1234567 bytes"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Date: ") + QLocale::system().toString(when, QLocale::ShortFormat));
}

TEST(FileInfoText, CaptionShowsAmpersandsLiterally) {
    // A name without "&" comes back unchanged.
    EXPECT_EQ(FileInfoText::caption(QStringLiteral("Tom & Jerry.avi")), QStringLiteral("Tom && Jerry.avi"));
    EXPECT_EQ(FileInfoText::caption(QStringLiteral("plain")), QStringLiteral("plain"));
}

} // namespace

} // namespace vxn::gui
