#include "cli/cliargs.h"

#include <gtest/gtest.h>

using namespace vxn::cli;

TEST(CliArgs, AcceptsOptionsInAnyPlaceAndTakesTheLastPathAsTarget) {
    const auto r =
        ParseCommandLine({"--block-size", "4096", "a", "--limit=100", "b c", "--quiet",
                          "--stop-on-read-error", "--default-action", "resume", "--journal", "/j", "/out"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(r.options.targetFolder, "/out");
    EXPECT_EQ(r.options.blockSize, 4096);
    EXPECT_EQ(r.options.limitKBps, 100);
    EXPECT_TRUE(r.options.quiet);
    EXPECT_TRUE(r.options.stopOnReadError);
    EXPECT_EQ(r.options.conflicts, ConflictMode::Resume);
    EXPECT_EQ(r.options.journalPath, "/j");
}

TEST(CliArgs, DefaultsAreTheProgramsOwn) {
    const auto r = ParseCommandLine({"a", "/out"});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.options.blockSize, 512);
    EXPECT_EQ(r.options.conflicts, ConflictMode::Auto);
    EXPECT_FALSE(r.options.stopOnReadError);
    EXPECT_EQ(r.options.limitKBps, 0);
    EXPECT_FALSE(r.options.journalPath.has_value());
    EXPECT_FALSE(r.options.noJournal);
}

TEST(CliArgs, DoubleDashEndsOptions) {
    const auto r = ParseCommandLine({"--", "--quiet", "-x", "/out"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"--quiet", "-x"}));
    EXPECT_FALSE(r.options.quiet);
}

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
        {{"--journal", "/j", "--no-journal", "a", "/o"}, "exclude"},
        {{"--frobnicate", "a", "/o"}, "unknown option"},
        {{"-q", "a", "/o"}, "unknown option"},
        {{"--quiet=yes", "a", "/o"}, "takes no value"},
        {{"", "/o"}, "empty source"},
        {{"a", ""}, "target folder is empty"},
    };
    for (const auto& c : cases) {
        const auto r = ParseCommandLine(c.args);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reasonContains), std::string::npos) << r.error;
    }
}

TEST(CliArgs, HelpAndVersionNeedNoPaths) {
    EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(ParseCommandLine({"--version"}).ok());
}
