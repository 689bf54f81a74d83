// The manual pages as built: free of formatter warnings, found by the whatis index, and listing
// exactly the options vxn-copy's own help text lists.

#include "tests/man/optionlist.h"
#include "tests/man/programrun.h"

#include <gtest/gtest.h>

namespace vxn::test {
namespace {

const std::string kManDir = VXN_MAN_DIR;

struct Page {
    const char* name;
    const char* whatis; // the NAME line as the whatis index shows it
};

void PrintTo(const Page& page, std::ostream* out) {
    *out << page.name << ".1";
}

const Page kPages[] = {
    {"vxn", "vxn - copy large or precious files from unreliable media, with resume"},
    {"vxn-copy", "vxn-copy - copy files through resumable partial files"},
    {"resizer", "resizer - copy byte ranges of a file into part files"},
};

class ManPageTest : public ::testing::TestWithParam<Page> {};

// Warnings at every level; the page as installed (compressed) through man as lintian reads it.
TEST_P(ManPageTest, FormatsWithoutWarnings) {
    const std::string page = kManDir + "/" + GetParam().name + ".1";
    const ProgramResult groff =
        RunProgram({"groff", "-man", "-ww", "-z", "-Tutf8", page}, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(groff.exitCode, 0);
    EXPECT_EQ(groff.err, "");
    const ProgramResult man =
        RunProgram({"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page + ".gz"},
                   {"LC_ALL=C.UTF-8", "MANROFFSEQ=", "MANWIDTH=80"});
    EXPECT_EQ(man.exitCode, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out, "");
}

TEST_P(ManPageTest, NameLineIsIndexed) {
    const std::string page = kManDir + "/" + GetParam().name + ".1.gz";
    const ProgramResult lexgrog = RunProgram({"lexgrog", page});
    EXPECT_EQ(lexgrog.exitCode, 0) << lexgrog.out << lexgrog.err;
    EXPECT_EQ(lexgrog.out, page + ": \"" + GetParam().whatis + "\"\n");
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPageTest, ::testing::ValuesIn(kPages), [](const auto& info) {
    std::string name = info.param.name;
    std::erase(name, '-');
    return name;
});

// Plain text with no line filled or hyphenated, so every term stands on a line of its own.
std::string RenderPlain(const std::string& page) {
    return RunProgram({"groff", "-man", "-Tascii", "-P-cbou", "-rLL=1000n", "-rHY=0", page}).out;
}

TEST(VxnCopyManPage, ListsTheOptionsOfTheHelpText) {
    const ProgramResult help = RunProgram({VXN_COPY_PATH, "--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::set<std::string> usage = OptionsOfUsage(help.out);
    ASSERT_TRUE(usage.contains("--default-action")) << help.out;
    ASSERT_TRUE(usage.contains("--help")) << help.out;

    EXPECT_EQ(OptionsOfManPage(RenderPlain(kManDir + "/vxn-copy.1")), usage);
}

// The parsers the comparison rests on.
TEST(OptionList, ReadsTheLeadingOptionsOfEachLine) {
    const std::string usage = "Usage: x [options] FILE\n"
                              "Copies.\n"
                              "\n"
                              "Options:\n"
                              "  -q, --quiet       no output\n"
                              "  --size=N          see --quiet\n"
                              "                    continued, --not-an-option\n"
                              "  --help            this text\n"
                              "\n"
                              "  --after-the-block\n";
    EXPECT_EQ(OptionsOfUsage(usage), (std::set<std::string>{"-q", "--quiet", "--size", "--help"}));

    const std::string page = "X(1)          User Commands          X(1)\n"
                             "\n"
                             "DESCRIPTION\n"
                             "       --described-not-listed\n"
                             "\n"
                             "OPTIONS\n"
                             "       --size N\n"
                             "              Bytes; see --help.\n"
                             "\n"
                             "       -q, --quiet\n"
                             "              --quiet is quiet.\n"
                             "\n"
                             "EXIT STATUS\n"
                             "       --after\n";
    EXPECT_EQ(OptionsOfManPage(page), (std::set<std::string>{"--size", "-q", "--quiet"}));
}

} // namespace
} // namespace vxn::test
