// vxn-copy's bash completion, sourced into a plain bash (no bash-completion package) and called as
// the shell calls it for the words typed so far.

#include "tests/man/optionlist.h"
#include "tests/man/programrun.h"
#include "tests/support/tempdir.h"

#include <filesystem>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace vxn::test {
namespace {

using Words = std::vector<std::string>;
using Candidates = std::set<std::string>;

// Sources the file, looks up the function registered for vxn-copy, and calls it in `folder` with
// COMP_WORDS = `words` (the last one being completed). One candidate a line.
Candidates Complete(const Words& words, const std::string& folder) {
    const std::string script = R"(
        source "$1" || exit 90
        cd "$2" || exit 91
        shift 2
        function=$(complete -p vxn-copy | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
        [ -n "$function" ] || exit 92
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=()
        "$function" vxn-copy "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        for candidate in "${COMPREPLY[@]}"; do
            printf '%s\n' "$candidate"
        done
    )";
    Words argv = {"bash", "--norc", "--noprofile", "-c", script, "bash", VXN_COMPLETION_FILE, folder};
    argv.insert(argv.end(), words.begin(), words.end());
    const ProgramResult run = RunProgram(argv, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Candidates candidates;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        candidates.insert(line);
    return candidates;
}

class CompletionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir.write("a b.txt", "");
        m_dir.write("-x.bin", "");
        m_dir.write("n\xC3\xA9"
                    "e 'q'.txt",
                    "");
        std::filesystem::create_directory(m_dir.file("adir"));
    }
    TempDir m_dir;
};

struct Case {
    Words words;
    Candidates expected;
};

TEST_F(CompletionTest, OptionsValuesAndPaths) {
    const Candidates actions = {"ask", "rewrite", "resume", "skip"};
    const Candidates blockSizes = {"512", "1024", "4096", "8192", "16384", "32768"};
    const Candidates everyEntry = {"a b.txt", "-x.bin",
                                   "n\xC3\xA9"
                                   "e 'q'.txt",
                                   "adir"};
    const Case cases[] = {
        {{"vxn-copy", "--de"}, {"--default-action"}},
        {{"vxn-copy", "--no"}, {"--no-inhibit", "--no-journal", "--no-log", "--no-map"}},
        {{"vxn-copy", "--default-action", ""}, actions},
        {{"vxn-copy", "--default-action", "r"}, {"rewrite", "resume"}},
        {{"vxn-copy", "--quiet", "--default-action", "sk"}, {"skip"}},
        // readline splits "--default-action=s" at the '=' ...
        {{"vxn-copy", "--default-action", "=", ""}, actions},
        {{"vxn-copy", "--default-action", "=", "s"}, {"skip"}},
        // ... unless '=' was taken out of COMP_WORDBREAKS.
        {{"vxn-copy", "--default-action=re"}, {"--default-action=rewrite", "--default-action=resume"}},
        {{"vxn-copy", "--block-size", ""}, blockSizes},
        {{"vxn-copy", "--block-size", "1"}, {"1024", "16384"}},
        {{"vxn-copy", "--limit", ""}, {}},
        {{"vxn-copy", "--limit", "1"}, {}},
        {{"vxn-copy", "--journal", ""}, everyEntry},
        {{"vxn-copy", ""}, everyEntry},
        {{"vxn-copy", "a"}, {"a b.txt", "adir"}},
        {{"vxn-copy", "--quiet", "a b.txt", "ad"}, {"adir"}},
        {{"vxn-copy", "a\\ "}, {"a b.txt"}},
        {{"vxn-copy", "\"a b"}, {"a b.txt"}},
        {{"vxn-copy", "n\xC3\xA9"},
         {"n\xC3\xA9"
          "e 'q'.txt"}},
        // After "--" a word beginning with '-' is a path.
        {{"vxn-copy", "-", "--", "-"}, {"-x.bin"}},
        {{"vxn-copy", "-"}, OptionsOfUsage(RunProgram({VXN_COPY_PATH, "--help"}).out)},
    };
    for (const Case& c : cases) {
        std::string typed;
        for (const auto& w : c.words)
            typed += "[" + w + "]";
        EXPECT_EQ(Complete(c.words, m_dir.path()), c.expected) << typed;
    }
}

// Every option the help text lists, and nothing else, is offered; the man page test holds the same
// list against the manual.
TEST_F(CompletionTest, OffersExactlyTheOptionsOfTheHelpText) {
    const ProgramResult help = RunProgram({VXN_COPY_PATH, "--help"});
    ASSERT_EQ(help.exitCode, 0);
    const Candidates usage = OptionsOfUsage(help.out);
    ASSERT_TRUE(usage.contains("--default-action")) << help.out;
    EXPECT_EQ(Complete({"vxn-copy", "--"}, m_dir.path()), usage);
}

} // namespace
} // namespace vxn::test
