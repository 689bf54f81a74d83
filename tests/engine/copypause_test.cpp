#include "engine/copy/copysession.h"
#include "engine/io/targetlock.h"
#include "tests/engine/copyfixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

using namespace vxn;
using test::RandomBytes;
using test::ReadFile;
using test::WriteFile;

namespace {

using namespace std::chrono_literals;

class CopyPauseTest : public test::CopyFixture {
  protected:
    // Pauses the session at the first turn `when` picks, and runs `whilePaused` on another thread
    // once the copy waits at the pause.
    void pauseAt(std::function<bool(int turn)> when, std::function<void()> whilePaused) {
        host.onYield = [this, when = std::move(when), whilePaused = std::move(whilePaused)](int turn) {
            if (m_pausedOnce || !when(turn))
                return;
            m_pausedOnce = true;
            session.pause();
            m_helper = std::thread([this, whilePaused] {
                const auto until = std::chrono::steady_clock::now() + 10s;
                while (!session.pauseHolding() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(1ms);
                m_held = session.pauseHolding();
                whilePaused();
            });
        };
    }
    void TearDown() override {
        if (m_helper.joinable())
            m_helper.join();
    }
    // What the copy moved, looked at twice with a pause between: nothing may move while paused.
    void expectStill() {
        const std::int64_t before = session.progress().BytesDone.load();
        const std::int64_t finished = session.batchProgress().bytesDone();
        std::this_thread::sleep_for(60ms);
        EXPECT_EQ(session.progress().BytesDone.load(), before);
        EXPECT_EQ(session.batchProgress().bytesDone(), finished);
    }

    bool m_pausedOnce = false;
    std::atomic<bool> m_held{false};
    std::thread m_helper;
};

// Paused before its file opens, between blocks and in the middle of a rescue, a copy waits with its
// target claimed and goes on to the same bytes as a copy that never paused.
TEST_F(CopyPauseTest, APausedCopyWaitsWithItsTargetClaimedAndEndsWithTheSameBytes) {
    struct Case {
        const char* where;
        bool damaged;
        std::function<bool(int turn)> when;
    };
    const Case cases[] = {
        {"before the file opens", false, [](int turn) { return turn == 1; }},
        {"between blocks", false, [](int turn) { return turn == 2; }}, // the checkpoint after block 0
        {"in the rescue", true, [this](int) { return session.progress().Rescuing.load(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string name = "p" + std::to_string(n++);
        const std::string data = RandomBytes(512 * 3000, 41);
        WriteFile(src + "/" + name, data);
        io.clearBadRanges();
        if (c.damaged)
            io.addBadRange(512 * 1000, 512 * 1000 + 1);
        m_pausedOnce = false;
        m_held = false;
        host.turns = 0;
        TargetLock::Result claim = TargetLock::Result::Held;
        pauseAt(c.when, [&] {
            expectStill();
            TargetLock other;
            claim = other.tryLock(dst + "/" + name);
            session.resume();
        });
        copy(name);
        m_helper.join();
        EXPECT_TRUE(m_held);
        EXPECT_EQ(claim, TargetLock::Result::InUse);
        std::string expected = data;
        if (c.damaged)
            expected.replace(512 * 1000, 512, std::string(512, '\0'));
        EXPECT_TRUE(ReadFile(dst + "/" + name) == expected);
        EXPECT_FALSE(session.paused());
    }
}

// Stop! while paused ends the copy at once, as an interrupted one that can be resumed.
TEST_F(CopyPauseTest, StopWhilePausedInterruptsAndKeepsThePartialForAResume) {
    const std::string data = RandomBytes(512 * 3000, 43);
    WriteFile(src + "/s", data);
    pauseAt([](int turn) { return turn == 2; }, [this] { session.requestStop(); });
    const EntryId id = copy("s");
    m_helper.join();
    EXPECT_TRUE(m_held);
    EXPECT_EQ(host.messages.back(), "Copying has been interrupted!");
    EXPECT_TRUE(host.entry(id).checked);
    const std::string kept = ReadFile(partial("s"));
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(kept == data.substr(0, kept.size()));

    session.resume();
    session.clearStop();
    host.onYield = nullptr;
    host.answers = {{ConflictDecision::Resume, ApplyToAllChoice::None}};
    copy("s");
    EXPECT_TRUE(ReadFile(dst + "/s") == data);
}

} // namespace
