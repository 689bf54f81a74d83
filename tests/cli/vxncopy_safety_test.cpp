// vxn-copy under hostile conditions: two copiers on the same targets, kills at the conflict
// question and during skips, few file descriptors, stop signals, and a journal that cannot be saved.

#include "engine/io/targetlock.h"
#include "engine/journal/journal.h"
#include "tests/cli/vxncopyrun.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using namespace std::chrono_literals;
using test::Exists;
using test::Outcome;
using test::ReadFile;
using test::WriteFile;

namespace {

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

// The whole file, or nothing when it is not there. Read through one descriptor, so a rename while
// it is read cannot mix two files.
std::optional<std::string> ReadIfThere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char chunk[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

class VxnCopySafetyTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string src = dir.file("src");
    std::string dst = dir.file("dst");
    std::string journal = dir.file("transact.vxn");
    std::string out = dir.file("out.txt");
    test::Runs runs;

    void SetUp() override {
        ::mkdir(src.c_str(), 0755);
        ::mkdir(dst.c_str(), 0755);
    }
    void TearDown() override { runs.killAll(); }

    // Files name -> bytes, written under src/.
    std::map<std::string, std::string>
    makeSources(const std::vector<std::pair<std::string, std::size_t>>& sizes, std::uint32_t seed) {
        std::map<std::string, std::string> files;
        for (const auto& [name, size] : sizes) {
            files[name] = test::RandomBytes(size, seed++);
            WriteFile(src + "/" + name, files[name]);
        }
        return files;
    }
    std::vector<std::string> sourcePaths(const std::map<std::string, std::string>& files) const {
        std::vector<std::string> paths;
        for (const auto& [name, bytes] : files)
            paths.push_back(src + "/" + name);
        return paths;
    }
};

// Who the two copiers are: the same program in the same environment, one on a desktop (a runtime
// folder) and one from cron or ssh (none), or two users writing into one shared folder.
enum class Copiers { SameEnvironment, RuntimeFolderSetAndUnset, TwoUsers };

class TwoCopiers : public VxnCopySafetyTest, public ::testing::WithParamInterface<Copiers> {
  protected:
    // Every user may read the sources and write into the target folder and the returned folder,
    // where each copier keeps its journal, output and report log.
    std::string shareFolders() const {
        const std::string shared = dir.file("shared");
        ::mkdir(shared.c_str(), 0777);
        ::mkdir(dir.file("runtime").c_str(), 0700);
        for (const std::string& folder : {dir.path(), src, shared, dst})
            ::chmod(folder.c_str(), folder == dst || folder == shared ? 0777 : 0755);
        return shared;
    }
    // What copier `i` runs with, and its own journal, output and state folders (another user may
    // not write the first one's).
    test::RunSetup setupOf(int i, const std::string& shared) const {
        test::RunSetup setup;
        setup.stateHome = shared + "/state" + std::to_string(i);
        if (GetParam() == Copiers::RuntimeFolderSetAndUnset)
            setup.environment = {i == 0 ? "XDG_RUNTIME_DIR=" + dir.file("runtime")
                                        : std::string("XDG_RUNTIME_DIR")};
        // Users who share a folder share their files too (umask 0): nothing but the claim keeps the
        // second from deleting the first one's unfinished copy.
        if (GetParam() == Copiers::TwoUsers)
            (i == 1 ? setup.userId : setup.umask) = i == 1 ? 65534 : 0; // nobody
        return setup;
    }
};

// The second user must reach and run the program: a checkout inside a folder that only its owner
// may enter (as mktemp -d makes) leaves that user out, and a copier that cannot start proves nothing.
bool NobodyCanRunTheProgram() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(::access(VXN_COPY_PATH, X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file under a final name is only ever a whole copy: two copiers that overlap on the same targets,
// with any conflict answers, killed anywhere, never leave a differing or partial file there.
TEST_P(TwoCopiers, NeverLeaveAWrongFileUnderAFinalName) {
    if (GetParam() == Copiers::TwoUsers && ::geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to start it";
    if (GetParam() == Copiers::TwoUsers && !NobodyCanRunTheProgram())
        GTEST_SKIP() << "the user nobody cannot reach " << VXN_COPY_PATH;
    const std::string shared = shareFolders();
    const auto files = makeSources({{"a", (1 << 20) + 123}, {"b", (2 << 20) + 7}, {"c", (3 << 20) - 5}}, 11);
    const auto sources = sourcePaths(files);
    const char* actions[] = {"rewrite", "resume", "skip"};
    std::mt19937 gen(77);
    std::string firstWrong;
    const auto sample = [&] {
        for (const auto& [name, bytes] : files) {
            const auto seen = ReadIfThere(dst + "/" + name);
            if (seen && *seen != bytes && firstWrong.empty())
                firstWrong = name + " (" + std::to_string(seen->size()) + " of " +
                             std::to_string(bytes.size()) + " bytes)";
        }
    };

    const int kRounds = GetParam() == Copiers::SameEnvironment ? 8 : 5;
    for (int round = 0; round < kRounds && firstWrong.empty(); ++round) {
        struct Copier {
            pid_t pid = -1;
            std::string out;
            std::optional<std::chrono::steady_clock::time_point> killAt;
            bool ended = false;
            Outcome outcome;
        } copiers[2];
        // Copies already done would only be skipped or resumed at their end: take some away, so
        // that every round has whole copies to race on. Partial files stay.
        for (const auto& [name, bytes] : files)
            if (gen() % 2 == 0)
                ::unlink((dst + "/" + name).c_str());
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 2; ++i) {
            Copier& c = copiers[i];
            c.out = shared + "/out" + std::to_string(i) + ".txt";
            // 6 MiB at 2-3 MB/s (each file starts with a fresh half-second window): a run takes two
            // to three seconds, so the two overlap and kills land inside.
            std::vector<std::string> args{
                "--journal",        shared + "/transact" + std::to_string(i) + ".vxn",
                "--block-size",     "4096",
                "--limit",          std::to_string(2000 + gen() % 1000),
                "--default-action", actions[gen() % 3]};
            // In different orders the two meet on one file in the middle of their runs.
            std::vector<std::string> order = sources;
            std::shuffle(order.begin(), order.end(), gen);
            args.insert(args.end(), order.begin(), order.end());
            args.push_back(dst);
            if (gen() % 3 != 0)
                c.killAt = start + std::chrono::milliseconds(gen() % 2500);
            // The second starts while the first is inside a file, at a moment that differs by round.
            if (i == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(gen() % 600));
            c.pid = runs.start(args, c.out, setupOf(i, shared));
        }
        while (!(copiers[0].ended && copiers[1].ended)) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, 60s) << "copiers still running";
            for (Copier& c : copiers) {
                if (c.ended)
                    continue;
                if (c.killAt && std::chrono::steady_clock::now() >= *c.killAt)
                    ::kill(c.pid, SIGKILL);
                c.ended = runs.ended(c.pid, c.outcome, c.out);
            }
            sample();
            std::this_thread::sleep_for(10ms);
        }
        sample();
        for (const Copier& c : copiers) {
            if (!c.outcome.killed) { // both ends of an overlap are ordinary outcomes: copied, or skipped
                EXPECT_TRUE(c.outcome.exitCode == 0 || c.outcome.exitCode == 1)
                    << "round " << round << ", exit " << c.outcome.exitCode << "\n"
                    << c.outcome.out;
            }
        }
    }
    ASSERT_EQ(firstWrong, "") << "a wrong file under its final name";

    // The first copier finishes what is left (another user's unfinished copies are private to it,
    // so its journal finishes those).
    for (int i = GetParam() == Copiers::TwoUsers ? 1 : 0; i >= 0; --i) {
        std::vector<std::string> args{"--journal", shared + "/transact" + std::to_string(i) + ".vxn",
                                      "--default-action", "resume"};
        args.insert(args.end(), sources.begin(), sources.end());
        args.push_back(dst);
        const Outcome r = runs.wait(runs.start(args, out, setupOf(i, shared)), out, 60s);
        EXPECT_TRUE(r.exitCode == 0 || (i == 1 && r.exitCode == 1)) << r.out;
    }
    for (const auto& [name, bytes] : files)
        EXPECT_TRUE(ReadFile(dst + "/" + name) == bytes) << name << " differs from its source";
    EXPECT_EQ(NamesIn(dst), (std::set<std::string>{"a", "b", "c"}));
}

// The race a claim is for: while one copier is inside a file, a second one meets its partial file
// and answers Rewrite. Unclaimed, the second deletes the first one's partial file and starts its
// own, and the first, finishing, renames the second one's unfinished file to the final name.
TEST_P(TwoCopiers, ARewriteWhileTheOtherCopiesNeverPutsAnUnfinishedFileUnderTheName) {
    if (GetParam() == Copiers::TwoUsers && ::geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to start it";
    if (GetParam() == Copiers::TwoUsers && !NobodyCanRunTheProgram())
        GTEST_SKIP() << "the user nobody cannot reach " << VXN_COPY_PATH;
    const std::string shared = shareFolders();
    const auto files = makeSources({{"f", (8 << 20) + 77}}, 21);
    const std::string& bytes = files.at("f");
    for (int round = 0; round < 3; ++round) {
        ::unlink((dst + "/f").c_str());
        ::unlink((dst + "/f.vx").c_str());
        const auto args = [&](int i, const char* limit) {
            return std::vector<std::string>{
                "--journal",        shared + "/transact" + std::to_string(i) + ".vxn",
                "--default-action", "rewrite",
                "--limit",          limit,
                src + "/f",         dst};
        };
        // The first copies fast, the second slowly: the first ends inside the second's copy.
        const std::string out0 = shared + "/out0.txt", out1 = shared + "/out1.txt";
        const pid_t first = runs.start(args(0, "8000"), out0, setupOf(0, shared));
        const auto start = std::chrono::steady_clock::now();
        while (test::FileSize(dst + "/f.vx") < (1 << 20) && std::chrono::steady_clock::now() - start < 20s)
            std::this_thread::sleep_for(5ms);
        const pid_t second = runs.start(args(1, "2000"), out1, setupOf(1, shared));
        Outcome o0, o1;
        bool ended0 = false, ended1 = false;
        std::string wrong;
        while (!(ended0 && ended1)) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, 60s) << "copiers still running";
            const auto seen = ReadIfThere(dst + "/f");
            if (seen && *seen != bytes && wrong.empty())
                wrong = std::to_string(seen->size()) + " of " + std::to_string(bytes.size()) + " bytes";
            ended0 = ended0 || runs.ended(first, o0, out0);
            ended1 = ended1 || runs.ended(second, o1, out1);
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(wrong, "") << "round " << round << ": a wrong file under the final name\n"
                             << o0.out << o1.out;
        EXPECT_TRUE(ReadFile(dst + "/f") == bytes) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Copiers, TwoCopiers,
                         ::testing::Values(Copiers::SameEnvironment, Copiers::RuntimeFolderSetAndUnset,
                                           Copiers::TwoUsers),
                         [](const auto& info) {
                             switch (info.param) {
                             case Copiers::SameEnvironment:
                                 return "SameEnvironment";
                             case Copiers::RuntimeFolderSetAndUnset:
                                 return "RuntimeFolderSetAndUnset";
                             default:
                                 return "TwoUsers";
                             }
                         });

// While vxn-copy waits for an answer, the existing target is the user's file as it was.
class KilledAtTheQuestion : public VxnCopySafetyTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledAtTheQuestion, LeavesTheTargetUnderItsNameAndUnchanged) {
    const int signal = GetParam();
    const std::string newer = test::RandomBytes(256 << 10, 1);
    const std::string older = test::RandomBytes(256 << 10, 2);
    WriteFile(src + "/f", newer);
    WriteFile(dst + "/f", older);
    int answers[2];
    ASSERT_EQ(::pipe2(answers, O_CLOEXEC), 0);
    test::RunSetup setup;
    setup.stdinFd = answers[0]; // never written to, and kept open: the question waits

    const pid_t pid =
        runs.start({"--journal", journal, "--default-action", "ask", src + "/f", dst}, out, setup);
    ::close(answers[0]);
    const bool asked = test::WaitForOutput(pid, out, "Skip all:");
    if (asked)
        ::kill(pid, signal);
    // A stop ends the wait at once; the bound only keeps a wait that never ends from hanging the test.
    const Outcome r = runs.wait(pid, out, 10s);
    ::close(answers[1]);
    ASSERT_TRUE(asked) << r.out;

    if (signal == SIGKILL) {
        EXPECT_TRUE(r.killed);
    } else {
        EXPECT_FALSE(r.timedOut) << "the question went on waiting after the stop\n" << r.out;
        EXPECT_EQ(r.exitCode, 4) << r.out;
        EXPECT_NE(r.out.find("Copying has been interrupted!"), std::string::npos) << r.out;
    }
    EXPECT_TRUE(ReadFile(dst + "/f") == older) << "the target is gone or changed";
    EXPECT_FALSE(Exists(dst + "/f.vx"));
    if (signal != SIGKILL) {
        EXPECT_EQ(NamesIn(dst), std::set<std::string>{"f"});
        return;
    }
    // A killed copier cannot remove its empty claim file; the next copy into the folder does.
    std::set<std::string> left = NamesIn(dst);
    left.erase(kClaimFileName);
    EXPECT_EQ(left, std::set<std::string>{"f"});
    const Outcome next = runs.wait(
        runs.start({"--journal", journal, "--default-action", "skip", src + "/f", dst}, out), out, 30s);
    EXPECT_EQ(next.exitCode, 1) << next.out;
    EXPECT_EQ(NamesIn(dst), std::set<std::string>{"f"});
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledAtTheQuestion, ::testing::Values(SIGKILL, SIGTERM),
                         [](const auto& info) { return info.param == SIGKILL ? "Sigkill" : "Sigterm"; });

TEST_F(VxnCopySafetyTest, KilledSkipRunsLeaveEveryTargetUnderItsName) {
    // Targets that differ from their sources: a skip that copied anything would show.
    const int kFiles = 300;
    std::vector<std::string> args{"--journal", journal, "--default-action", "skip"};
    std::vector<std::string> targets;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "s" + std::to_string(i);
        WriteFile(src + "/" + name, "new " + name);
        WriteFile(dst + "/" + name, "old " + name);
        args.push_back(src + "/" + name);
    }
    args.push_back(dst);
    // The first target that is not the user's file under its own name, or "".
    const auto wrongTarget = [&]() -> std::string {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "s" + std::to_string(i);
            if (ReadIfThere(dst + "/" + name) != "old " + name)
                return name + (Exists(dst + "/" + name + ".vx") ? " (left as .vx)" : " (changed)");
            if (Exists(dst + "/" + name + ".vx"))
                return name + ".vx";
        }
        return "";
    };

    // A whole run shows how long one lasts here; the kills fall anywhere inside that.
    const auto begin = std::chrono::steady_clock::now();
    const Outcome whole = runs.wait(runs.start(args, out), out, 60s);
    const auto lasted =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_EQ(whole.exitCode, 1) << whole.out;
    ASSERT_EQ(wrongTarget(), "") << "after a whole run";

    std::mt19937 gen(5);
    const int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t pid = runs.start(args, out);
        std::this_thread::sleep_for(std::chrono::microseconds(gen() % (lasted.count() + 1)));
        ::kill(pid, SIGKILL);
        runs.wait(pid, out, 60s);
        ASSERT_EQ(wrongTarget(), "") << "after a kill in round " << round;
    }
}

// The completed small files that wait for a shared sync must not take every file descriptor.
TEST_F(VxnCopySafetyTest, ThousandsOfSmallFilesWithFewFileDescriptors) {
    const int kFiles = 2000;
    std::vector<std::string> args{"--journal", journal};
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = src + "/f" + std::to_string(i);
        WriteFile(path, std::string(4096, static_cast<char>('a' + i % 26)));
        args.push_back(path);
    }
    args.push_back(dst);
    test::RunSetup setup;
    setup.maxOpenFiles = 64;
    const Outcome r = runs.wait(runs.start(args, out, setup), out, 120s);
    ASSERT_EQ(r.exitCode, 0) << r.out.substr(0, 4000);
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(ReadFile(dst + "/f" + std::to_string(i)) ==
                    std::string(4096, static_cast<char>('a' + i % 26)))
            << "f" << i << " missing or different";
    EXPECT_EQ(NamesIn(dst).size(), static_cast<std::size_t>(kFiles));
    EXPECT_TRUE(Journal(journal).journalLoad().entries.empty());
}

// Every stop signal ends the copy as Stop! does: partial file and journal entry kept, exit 4.
class StopSignal : public VxnCopySafetyTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, InterruptsKeepingThePartialFileAndTheJournalEntry) {
    const std::string data = test::RandomBytes(4 << 20, 9);
    WriteFile(src + "/big", data);
    const pid_t pid = runs.start({"--journal", journal, "--limit", "2048", src + "/big", dst}, out);
    // Stop once the copy is under way.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (test::FileSize(dst + "/big.vx") <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ::kill(pid, GetParam());
    const Outcome r = runs.wait(pid, out, 30s);
    EXPECT_FALSE(r.killed) << "ended by the signal itself";
    EXPECT_EQ(r.exitCode, 4) << r.out;
    EXPECT_NE(r.out.find("Copying has been interrupted!"), std::string::npos) << r.out;
    const std::int64_t kept = test::FileSize(dst + "/big.vx");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, static_cast<std::int64_t>(data.size()));
    EXPECT_TRUE(ReadFile(dst + "/big.vx") ==
                data.substr(0, static_cast<std::size_t>(std::max<std::int64_t>(kept, 0))))
        << "the partial file is not the start of the source";
    EXPECT_FALSE(Exists(dst + "/big"));
    const auto entries = Journal(journal).journalLoad().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, src + "/big");
    EXPECT_EQ(entries[0].target, dst + "/big");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return info.param == SIGTERM ? "Sigterm" : "Sighup"; });

// A journal on a full disk: the copy itself succeeds, but the user learns that the list of pending
// copies is not on disk.
TEST_F(VxnCopySafetyTest, AJournalThatCannotBeSavedIsReportedWithExitCode5) {
    const std::string mnt = dir.file("full");
    ::mkdir(mnt.c_str(), 0755);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs mounts here";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mnt};
    {
        // Fill every block; empty files (the journal, its lock file) can still be made.
        const int fd = ::open((mnt + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string chunk(4096, 'x');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    }
    WriteFile(src + "/a", "alpha");
    const std::string journalOnFullDisk = mnt + "/transact.vxn";
    const Outcome r = runs.wait(runs.start({"--journal", journalOnFullDisk, src + "/a", dst}, out), out, 60s);
    EXPECT_EQ(r.exitCode, 5) << r.out;
    EXPECT_EQ(ReadFile(dst + "/a"), "alpha") << "the copy itself does not depend on the journal";
    EXPECT_NE(r.out.find("File copied!"), std::string::npos) << r.out;
    // The problem is a report line of its own, naming the journal.
    bool reported = false;
    std::size_t from = 0;
    while (!reported && from < r.out.size()) {
        const std::size_t end = std::min(r.out.find('\n', from), r.out.size());
        const std::string line = r.out.substr(from, end - from);
        reported = line.rfind("[", 0) == 0 && line.find("] ") == 9 &&
                   line.find(journalOnFullDisk) != std::string::npos;
        from = end + 1;
    }
    EXPECT_TRUE(reported) << r.out;
}

} // namespace
