/*
 * Tests ParseCommandLine, which turns a list of argument strings into options or into one error
 * text that ok() reports as failure. Options may sit anywhere among the paths, and the last path
 * becomes the target. A value is the next argument whatever it looks like, and "--" ends the
 * options. Most refusals are compared word for word, so they also pin down how the message quotes
 * the argument. Separate parses must not share state, even when the environment asks for POSIX
 * ordering.
 */
#include "cli/cliargs.h"

#include <cstdlib>

#include <gtest/gtest.h>

using namespace vxn::cli;

TEST(CliArgs, AcceptsOptionsInAnyPlaceAndTakesTheLastPathAsTarget) {
    // With the options and their values taken out, the paths left are a, "b c" and /out. The last
    // one, /out, is the target, and "b c" stays one source despite its space.
    const auto r =
        ParseCommandLine({"--block-size", "4096", "a", "--limit=100", "b c", "--quiet",
                          "--stop-on-read-error", "--default-action", "resume", "--journal", "/j",
                          "--retry-passes=3", "--read-timeout", "20", "--failed-list", "/f", "/out"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(r.options.targetFolder, "/out");
    EXPECT_EQ(r.options.blockSize, 4096);
    EXPECT_EQ(r.options.limitKBps, 100);
    EXPECT_TRUE(r.options.quiet);
    EXPECT_TRUE(r.options.stopOnReadError);
    EXPECT_EQ(r.options.conflicts, ConflictMode::Resume);
    EXPECT_EQ(r.options.journalPath, "/j");
    EXPECT_EQ(r.options.retryPasses, 3);
    EXPECT_EQ(r.options.readTimeout, 20);
    EXPECT_EQ(r.options.failedList, "/f");
}

// With only a source and a target, each field shows the parser's default: block size 512, Auto
// conflicts, one retry pass, a read timeout of 5, and no journal.
TEST(CliArgs, DefaultsAreTheProgramsOwn) {
    const auto r = ParseCommandLine({"a", "/out"});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.options.blockSize, 512);
    EXPECT_EQ(r.options.conflicts, ConflictMode::Auto);
    EXPECT_FALSE(r.options.stopOnReadError);
    EXPECT_EQ(r.options.limitKBps, 0);
    EXPECT_FALSE(r.options.journalPath.has_value());
    EXPECT_FALSE(r.options.noJournal);
    EXPECT_EQ(r.options.retryPasses, 1);
    EXPECT_EQ(r.options.readTimeout, 5);
}

TEST(CliArgs, DoubleDashEndsOptions) {
    // After "--", both "--quiet" and "-x" are sources, so quiet stays false.
    const auto r = ParseCommandLine({"--", "--quiet", "-x", "/out"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"--quiet", "-x"}));
    EXPECT_FALSE(r.options.quiet);
}

// Each case needs only its fragment somewhere in the error. "--block-size 2048" is refused while
// 4096 and 1024 are taken elsewhere. In the second case "a" becomes the block size's value.
// 99999999 is above the 4194303 KB/s limit that a later message states.
TEST(CliArgs, BadCommandLinesAreRefusedWithAReason) {
    const struct {
        std::vector<std::string> args;
        const char* reasonContains;
    } cases[] = {
        {{}, "no source"},
        {{"only-one"}, "no target"},
        {{"--block-size", "2048", "a", "/o"}, "--block-size"},
        {{"--block-size", "a", "/o"}, "--block-size"},
        {{"--block-size"}, "needs a value"},
        {{"--default-action", "maybe", "a", "/o"}, "--default-action"},
        {{"--limit", "-5", "a", "/o"}, "--limit"},
        {{"--limit", "abc", "a", "/o"}, "--limit"},
        {{"--limit", "99999999", "a", "/o"}, "--limit"},
        {{"--retry-passes", "100", "a", "/o"}, "--retry-passes must be a whole number from 0 to 99"},
        {{"--retry-passes", "-1", "a", "/o"}, "--retry-passes"},
        {{"--read-timeout", "0", "a", "/o"},
         "--read-timeout must be a whole number of seconds from 1 to 3600"},
        {{"--read-timeout", "2.5", "a", "/o"}, "--read-timeout"},
        {{"--journal", "/j", "--no-journal", "a", "/o"}, "exclude"},
        {{"--frobnicate", "a", "/o"}, "unknown option"},
        {{"-q", "a", "/o"}, "unknown option"},
        {{"--quiet=yes", "a", "/o"}, "takes no value"},
        {{"", "/o"}, "empty source"},
        {{"a", ""}, "target folder is empty"},
        {{"--retry"}, "--retry needs the copies"},
        {{"--retry", "a", ""}, "empty path"},
        {{"--fill-from", "o", "a"}, "needs the SOURCE and the TARGET"},
        {{"--fill-from", "o", "a", "b", "c"}, "needs the SOURCE and the TARGET"},
        {{"--fill-from="}, "--fill-from needs a path"},
        {{"--failed-list=", "a", "/o"}, "--failed-list needs a path"},
        {{"--fill-from"}, "needs a value"},
        {{"--retry", "--fill-from", "o", "a", "b"}, "not together"},
        {{"--retry", "--retry", "a"}, "given once"},
    };
    for (const auto& c : cases) {
        const auto r = ParseCommandLine(c.args);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reasonContains), std::string::npos) << r.error;
    }
}

// --retry takes every path as a copy, with no target folder and no sources, and --retry-passes
// between them still counts. --fill-from takes its value as the other copy, then exactly one
// source and one copy.
TEST(CliArgs, RetryTakesTheCopiesAndFillTakesTheOtherCopyTheSourceAndTheCopy) {
    const auto retry = ParseCommandLine({"--retry", "a.raw", "--retry-passes=4", "dir/b.raw"});
    ASSERT_TRUE(retry.ok()) << retry.error;
    EXPECT_EQ(retry.options.command, CliCommand::Retry);
    EXPECT_EQ(retry.options.targets, (std::vector<std::string>{"a.raw", "dir/b.raw"}));
    EXPECT_EQ(retry.options.retryPasses, 4);
    EXPECT_TRUE(retry.options.sources.empty());

    const auto filled =
        ParseCommandLine({"--fill-from", "/media/backup/a.raw", "/media/disc/a.raw", "a.raw"});
    ASSERT_TRUE(filled.ok()) << filled.error;
    EXPECT_EQ(filled.options.command, CliCommand::Fill);
    EXPECT_EQ(filled.options.fillFrom, "/media/backup/a.raw");
    EXPECT_EQ(filled.options.sources, (std::vector<std::string>{"/media/disc/a.raw"}));
    EXPECT_EQ(filled.options.targets, (std::vector<std::string>{"a.raw"}));

    // Without --retry or --fill-from, the command is Copy.
    EXPECT_EQ(ParseCommandLine({"a", "/out"}).options.command, CliCommand::Copy);
}

TEST(CliArgs, HelpAndVersionNeedNoPaths) {
    EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(ParseCommandLine({"--version"}).ok());
}

// These compare the whole error. An unknown name written with "=" is reported as taking no value,
// not as unknown: see "--x=" and "--lim=5". A lone "-" is a path.
TEST(CliArgs, RefusalsNameTheArgumentAsWritten) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"-qx", "a", "/o"}, "unknown option: -qx"},
        {{"a", "-", "--x=", "/o"}, "--x takes no value"},
        {{"--qui", "a", "/o"}, "unknown option: --qui"}, // no abbreviations: only whole names
        {{"--lim", "5", "a", "/o"}, "unknown option: --lim"},
        {{"--lim=5", "a", "/o"}, "--lim takes no value"},
        {{"--quiet=", "a", "/o"}, "--quiet takes no value"},
        {{"--=x", "a", "/o"}, "-- takes no value"},
        {{"a", "/o", "--journal"}, "--journal needs a value"},
        {{"--journal=", "a", "/o"}, "--journal needs a path"},
        {{"--limit=", "a", "/o"}, "--limit must be a whole number of KB/s from 0 to 4194303, not ''"},
        {{"--limit", "+5", "a", "/o"}, "--limit must be a whole number of KB/s from 0 to 4194303, not '+5'"},
        {{"--help", "--frob"}, "unknown option: --frob"}, // every argument is checked, even with --help
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
}

// "--journal" swallows "--quiet" as its path, so quiet stays false. "-0" is accepted as a limit of
// 0, while "+5" is refused above.
TEST(CliArgs, AValueIsTheNextArgumentWhateverItLooksLike) {
    const auto r = ParseCommandLine({"--journal", "--quiet", "--limit", "-0", "a", "/out"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.journalPath, "--quiet");
    EXPECT_FALSE(r.options.quiet);
    EXPECT_EQ(r.options.limitKBps, 0);
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"a"}));
}

TEST(CliArgs, PathsKeepTheirOrderAroundOptionsAndAfterDoubleDash) {
    // A lone "-" is a path. The sources keep their written order across the option and "--", and
    // "--limit=5" after "--" is a path, so the limit stays 0.
    const auto r = ParseCommandLine({"-", "--quiet", "b", "--", "--limit=5", "-", "/out"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"-", "b", "--limit=5", "-"}));
    EXPECT_TRUE(r.options.quiet);
    EXPECT_EQ(r.options.limitKBps, 0);
}

// In GNU getopt, POSIXLY_CORRECT stops option scanning at the first path; here "--quiet" and
// "--block-size=1024" after "a" still count. The variable is unset before the assertions, so a
// failing ASSERT cannot leave it set for later tests.
TEST(CliArgs, OptionsAfterPathsCountEvenWhenPosixlyCorrectIsSet) {
    ::setenv("POSIXLY_CORRECT", "1", 1);
    const auto r = ParseCommandLine({"a", "--quiet", "--block-size=1024", "/out"});
    ::unsetenv("POSIXLY_CORRECT");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.quiet);
    EXPECT_EQ(r.options.blockSize, 1024);
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"a"}));
}

// Each first parse fails at a different point: the unknown "-qx", "--block-size" with no value,
// and "--" that leaves "a" without a target. The next parse must not inherit quiet or any position
// from it.
TEST(CliArgs, EachCallStartsAfreshAfterAnEarlierOneStoppedMidway) {
    // Each first call stops inside its argument list, the second parses a list of its own.
    const std::vector<std::string> stoppers[] = {
        {"--quiet", "-qx", "a", "/o"},
        {"--quiet", "a", "--block-size"},
        {"--quiet", "--", "a"},
    };
    for (const auto& first : stoppers) {
        EXPECT_FALSE(ParseCommandLine(first).ok());
        const auto r = ParseCommandLine({"x", "--limit", "7", "/o"});
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_FALSE(r.options.quiet);
        EXPECT_EQ(r.options.limitKBps, 7);
        EXPECT_EQ(r.options.sources, (std::vector<std::string>{"x"}));
        EXPECT_EQ(r.options.targetFolder, "/o");
    }
}

// noMap, verify and noLog have no initializers, so every case gives them. safeNames and noInhibit
// default to false, so only their own cases name them. The "--" case makes "--verify" the single
// source.
TEST(CliArgs, CopyCheckOptionsSetTheirFlagsOnly) {
    const struct {
        std::vector<std::string> args;
        bool noMap, verify, noLog;
        bool safeNames = false;
        bool noInhibit = false;
    } cases[] = {
        {{"a", "/o"}, false, false, false},
        {{"--no-map", "a", "/o"}, true, false, false},
        {{"a", "--verify", "/o"}, false, true, false},
        {{"a", "/o", "--no-log"}, false, false, true},
        {{"--verify", "--no-log", "--no-map", "--quiet", "a", "/o"}, true, true, true},
        {{"--", "--verify", "/o"}, false, false, false},
        {{"--safe-names", "a", "/o"}, false, false, false, true},
        {{"a", "--no-inhibit", "/o"}, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        const auto r = ParseCommandLine(c.args);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.options.noMap, c.noMap) << c.args[0];
        EXPECT_EQ(r.options.verify, c.verify) << c.args[0];
        EXPECT_EQ(r.options.noLog, c.noLog) << c.args[0];
        EXPECT_EQ(r.options.safeNames, c.safeNames) << c.args[0];
        EXPECT_EQ(r.options.noInhibit, c.noInhibit) << c.args[0];
        EXPECT_EQ(r.options.targetFolder, "/o");
        EXPECT_EQ(r.options.sources.size(), 1u);
    }
    // Like the other flags, these refuse any value after "=", an empty one included, and accept no
    // shortened name.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"--verify=yes", "a", "/o"}, "--verify takes no value"},
        {{"--no-log=", "a", "/o"}, "--no-log takes no value"},
        {{"--no-m", "a", "/o"}, "unknown option: --no-m"},
        {{"--ver", "a", "/o"}, "unknown option: --ver"},
        {{"--no-inhibit=yes", "a", "/o"}, "--no-inhibit takes no value"},
        {{"--no-inh", "a", "/o"}, "unknown option: --no-inh"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
}
