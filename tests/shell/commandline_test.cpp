/*
 * Tests CommandLine::parse in two forms. A whole "+st" argument in any case marks a Send To start
 * and collects the following non-empty, non-switch arguments as absolute paths, resolving relative
 * ones against the given folder. Without the marker, the arguments joined by blanks count as a
 * partial file only when they end in .vx in any case. The second test feeds raw bytes to show that
 * names which are not valid UTF-8 pass through unchanged.
 */
#include "shell/commandline.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vxn::shell {

namespace {

// decodeName turns file name bytes into text with the local 8-bit encoding, so results compare
// against the QString expectations.
QStringList Texts(const QByteArrayList& paths) {
    QStringList texts;
    for (const QByteArray& p : paths)
        texts.append(QFile::decodeName(p));
    return texts;
}

// One table row: the arguments given, and the flag, paths and partial file expected from them;
// empty fields mean nothing is expected.
struct Case {
    const char* name;
    QStringList arguments;
    bool sendTo;
    QStringList paths;
    QString partial;
};

TEST(CommandLineTest, FormsOfTheCommandLine) {
    // Relative arguments are joined to this folder, e.g. "sub/a.txt" becomes
    // "/home/u/work/sub/a.txt".
    const QString cwd = QStringLiteral("/home/u/work");
    const Case cases[] = {
        {"nothing", {}, false, {}, {}},
        {"send to", {"+st", "/c/a.txt", "/c/my files/b.txt"}, true, {"/c/a.txt", "/c/my files/b.txt"}, {}},
        {"marker in capitals", {"+ST", "/c/a.txt"}, true, {"/c/a.txt"}, {}},
        {"marker in mixed case", {"+sT", "/c/a.txt"}, true, {"/c/a.txt"}, {}},
        {"marker alone", {"+st"}, true, {}, {}},
        {"other switches skipped", {"+st", "+x", "/c/a.txt"}, true, {"/c/a.txt"}, {}},
        {"empty argument dropped", {"+st", "", "/c/a.txt"}, true, {"/c/a.txt"}, {}},
        {"names kept whole",
         {"+st", "/c/q\"uote d.txt", "/c/ünï cödé.txt", "/c/two  blanks "},
         true,
         {"/c/q\"uote d.txt", "/c/ünï cödé.txt", "/c/two  blanks "},
         {}},
        {"relative send to path", {"+st", "sub/a.txt"}, true, {"/home/u/work/sub/a.txt"}, {}},
        {"partial file", {"/backup/film.avi.vx"}, false, {}, "/backup/film.avi.vx"},
        {"partial file in capitals", {"/backup/FILM.AVI.VX"}, false, {}, "/backup/FILM.AVI.VX"},
        {"partial file split at a blank", {"/backup/my", "film.avi.vx"}, false, {}, "/backup/my film.avi.vx"},
        {"relative partial file", {"film.avi.vx"}, false, {}, "/home/u/work/film.avi.vx"},
        {"plain file ignored", {"/c/plain.txt"}, false, {}, {}},
        {"vx not at the end", {"/c/a.vx.txt"}, false, {}, {}},
        {"marker must be whole", {"+stx", "/c/a.txt"}, false, {}, {}},
        {"a .vx path sent to", {"+st", "/c/a.vx"}, true, {"/c/a.vx"}, {}},
    };
    for (const Case& c : cases) {
        // This call takes QStrings; the byte test below uses the QByteArrayList form.
        const CommandLine line = CommandLine::parse(c.arguments, cwd);
        EXPECT_EQ(line.startedFromSendTo, c.sendTo) << c.name;
        EXPECT_EQ(Texts(line.sendToPaths), c.paths) << c.name;
        // When no partial file is found the argument is empty and decodes to an empty QString,
        // matching the {} rows.
        EXPECT_EQ(QFile::decodeName(line.partialArgument), c.partial) << c.name;
    }
}

TEST(CommandLineTest, PathsKeepTheBytesTheSystemGave) {
    // Latin-1 names, not valid UTF-8: only their exact bytes name the files.
    const QByteArray cwd("/home/u/w\xe4rk");
    // "r\xe9l.txt" is relative, so it must be joined to the Latin-1 folder byte for byte.
    const CommandLine sendTo = CommandLine::parse(QByteArrayList{"+st", "/c/caf\xe9.txt", "r\xe9l.txt"}, cwd);
    EXPECT_TRUE(sendTo.startedFromSendTo);
    EXPECT_EQ(sendTo.sendToPaths, (QByteArrayList{"/c/caf\xe9.txt", "/home/u/w\xe4rk/r\xe9l.txt"}));

    // No marker and a .VX ending in capitals, so this is a partial file whose bytes must come back
    // unchanged.
    const CommandLine partial = CommandLine::parse(QByteArrayList{"/b/f\xeflm.avi.VX"}, cwd);
    EXPECT_FALSE(partial.startedFromSendTo);
    EXPECT_EQ(partial.partialArgument, QByteArray("/b/f\xeflm.avi.VX"));
}

} // namespace

} // namespace vxn::shell
