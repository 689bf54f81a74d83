// The conflict question on the command line: answers read from the input, and a stop that ends
// the wait.

#include "cli/clihost.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using namespace vxn::cli;

namespace {

// A pipe as the host's input; the test writes the answers.
struct AnswerPipe {
    // fds[0] is the read end the host reads its answers from, and fds[1] is the write end the test
    // fills. A value of -1 marks an end that is already closed, so closeWriter and the destructor
    // never close the same descriptor twice.
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of any program started with exec, so no other process holds
    // the writer open and stops the host from seeing the end of input.
    AnswerPipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~AnswerPipe() {
        closeWriter();
        if (fds[0] >= 0)
            ::close(fds[0]);
    }
    void write(const std::string& text) {
        // All of the text goes in one write, and a short write fails the test instead of leaving
        // part of the answers unsent.
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Closing the writer is what gives the host's read an end of input once the written lines are
    // used up. Calling it twice is harmless because fds[1] is set to -1.
    void closeWriter() {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
};

ConflictQuestion MakeQuestion() {
    ConflictQuestion q;
    q.sourcePath = "/src/f";
    q.partialPath = "/dst/f";
    // The two sizes show up in the printed question as " - 10 bytes" and " - 5 bytes".
    q.sourceSize = 10;
    q.partialSize = 5;
    return q;
}
const ConflictQuestion kQuestion = MakeQuestion();

struct AnswerCase {
    const char* input;
    ConflictDecision decision;
    ApplyToAllChoice applyToAll;
};

class CliHostAnswers : public ::testing::TestWithParam<AnswerCase> {};

// The cases show the numbers 1 to 6 mapping to Rewrite, Resume, Skip, Rewrite all, Resume all and
// Skip all. In "x\n\n7\n6\n1\n", the lines "x", "" and "7" are passed over and "6" is the answer.
// "12" is not a valid answer, so that input falls through to the end of input, and the end of
// input yields Skip with no apply-to-all.
TEST_P(CliHostAnswers, ReadsTheFirstValidLine) {
    const AnswerCase& c = GetParam();
    AnswerPipe pipe;
    pipe.write(c.input);
    pipe.closeWriter();
    // The third argument is the descriptor the host reads answers from.
    CliHost host(true, false, pipe.fds[0]);
    const ConflictAnswer answer = host.askConflict(kQuestion);
    EXPECT_EQ(answer.decision, c.decision);
    EXPECT_EQ(answer.applyToAll, c.applyToAll);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliHostAnswers,
    ::testing::Values(AnswerCase{"2\n", ConflictDecision::Resume, ApplyToAllChoice::None},
                      AnswerCase{"x\n\n7\n6\n1\n", ConflictDecision::Skip, ApplyToAllChoice::SkipAll},
                      AnswerCase{"4", ConflictDecision::Rewrite,
                                 ApplyToAllChoice::RewriteAll},                       // no newline at the end
                      AnswerCase{"", ConflictDecision::Skip, ApplyToAllChoice::None}, // end of input
                      AnswerCase{"12\n", ConflictDecision::Skip, ApplyToAllChoice::None}));

// The writer stays open here, so the second answer has to come from the "5" line left over after
// the first question, not from an end of input.
TEST(CliHost, AnswersLeftInTheInputServeTheNextQuestion) {
    AnswerPipe pipe;
    pipe.write("1\n5\n");
    CliHost host(true, false, pipe.fds[0]);
    EXPECT_EQ(host.askConflict(kQuestion).decision, ConflictDecision::Rewrite);
    const ConflictAnswer second = host.askConflict(kQuestion);
    EXPECT_EQ(second.decision, ConflictDecision::Resume);
    EXPECT_EQ(second.applyToAll, ApplyToAllChoice::ResumeAll);
}

TEST(CliHost, AStopEndsAWaitingQuestionAndEveryLaterOneWithSkip) {
    AnswerPipe pipe; // kept open and silent: the question waits
    CliHost host(true, false, pipe.fds[0]);
    auto asked = std::async(std::launch::async, [&] { return host.askConflict(kQuestion); });
    // After 100 ms with no input, the question must still be waiting.
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "no answer was given";
    host.interruptQuestion();
    // Bounded so that a wait that never ends fails instead of hanging: the end of input lets it go.
    const bool ended = asked.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // If the stop did not end the wait, closing the writer releases the blocked read. Without it,
    // the future's destructor, which waits for its task, would hang when the assert returns from
    // the test.
    if (!ended)
        pipe.closeWriter();
    ASSERT_TRUE(ended) << "the question went on waiting after the stop";
    EXPECT_EQ(asked.get().decision, ConflictDecision::Skip);

    // The writer is still open, and "1" would mean Rewrite. Skip with no apply-to-all shows that
    // the stop keeps answering every later question.
    pipe.write("1\n"); // an answer typed after the stop does not count
    const ConflictAnswer later = host.askConflict(kQuestion);
    EXPECT_EQ(later.decision, ConflictDecision::Skip);
    EXPECT_EQ(later.applyToAll, ApplyToAllChoice::None);
}

// Standard error into a file for as long as it lives.
class CapturedStderr {
  public:
    // m_saved holds a duplicate of the real standard error so the destructor can put it back. The
    // flush sends anything already buffered to the old target before the redirect.
    explicit CapturedStderr(const std::string& path) : m_saved(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() {
        // The flush pushes buffered text into the file before standard error is restored and the
        // file is read.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

  private:
    int m_saved;
};

TEST(CliHost, TheQuestionShowsNamesWithTheirControlCharactersEscaped) {
    test::TempDir dir;
    const std::string captured = dir.file("stderr.txt");
    AnswerPipe pipe;
    pipe.write("3\n");
    ConflictQuestion q = MakeQuestion();
    // The name holds a newline, an escape sequence and a text shaped like a report timestamp. The
    // partial name holds two non-ASCII bytes and a carriage return.
    q.sourcePath = "/src/a\n[99:99:99] forged\x1b[2J";
    q.partialPath = "/dst/\xc2\x9b"
                    "2J\r";
    CliHost host(true, false, pipe.fds[0]);
    {
        // The inner scope ends the redirect before the captured file is read.
        CapturedStderr redirect(captured);
        EXPECT_EQ(host.askConflict(q).decision, ConflictDecision::Skip);
    }
    const std::string text = test::ReadFile(captured);
    EXPECT_NE(text.find(R"(  /src/a\n[99:99:99] forged\033[2J - 10 bytes)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(  /dst/\302\2332J\r - 5 bytes)"), std::string::npos) << text;
    // These checks show that none of the raw control bytes reach the terminal. In particular, no
    // raw newline comes before the forged timestamp, so it cannot start a line of its own.
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    EXPECT_EQ(text.find("\n[99:99:99]"), std::string::npos) << text;
}

} // namespace
