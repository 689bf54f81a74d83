/*
 * Tests the progress helpers: FormatSpeed's rounding and decimal separator, and SpeedBudget's
 * block allowance per window, its full state, and a wait that ends when another thread opens the
 * next window or sets the stop flag.
 */
#include "engine/copy/copyprogress.h"

#include <thread>

#include <gtest/gtest.h>

using namespace vxn;

// Speed is bytes/1024 per second, cut rather than rounded: 1023 bytes in 1 s is 0.999 and shows
// 0.99, and 154111 is 150.49 and shows 150 because values of 100 and above keep no decimals.
// Trailing zeros are dropped, as in 12.5 and 10.
TEST(Progress, SpeedIsCutToTwoDecimalsBelow100AndToWholeAbove) {
    const struct {
        std::int64_t bytes;
        double seconds;
        const char* separator;
        const char* text;
    } cases[] = {
        {12800, 1.0, ".", "12.5"},   {6400, 0.5, ",", "12,5"},  {72, 1.0, ".", "0.07"},
        {153600, 1.0, ".", "150"},   {0, 0.5, ".", "0"},        {1023, 1.0, ".", "0.99"},
        {102399, 1.0, ".", "99.99"}, {154111, 1.0, ".", "150"}, {10240, 1.0, ".", "10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSpeed(c.bytes, c.seconds, c.separator), c.text) << c.bytes << " in " << c.seconds;
}

// A budget of 51200 allows two 32 KiB blocks per window. The first leaves the window open; the
// second reaches the budget and fills it until openWindow starts the next one.
TEST(SpeedBudget, AWindowTakesBlocksUntilTheOneThatReachesTheBudget) {
    SpeedBudget budget;
    budget.setBudget(100 * 512);                    // 100 KB/s
    EXPECT_EQ(budget.blocksLeftInWindow(32768), 2); // 64 KiB per tick, so 128 KB/s
    budget.consume(32768);
    EXPECT_FALSE(budget.windowFull());
    EXPECT_EQ(budget.blocksLeftInWindow(32768), 1);
    budget.consume(32768);
    EXPECT_TRUE(budget.windowFull());
    budget.openWindow();
    EXPECT_FALSE(budget.windowFull());
}

TEST(SpeedBudget, NegativeBudgetDoesNotLimit) {
    SpeedBudget budget;
    budget.setBudget(-5 * 512);
    EXPECT_FALSE(budget.limited());
}

// waitWhileFull returns true when a window opens and false when stop is set. The second thread
// only sets the flag, so the wait has to notice it on its own rather than be woken.
TEST(SpeedBudget, WaitEndsAtTheNextWindowOrAtStop) {
    SpeedBudget budget;
    budget.setBudget(512);
    budget.consume(512);
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        budget.openWindow();
    });
    EXPECT_TRUE(budget.waitWhileFull(stop));
    ticker.join();

    budget.consume(512);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stop = true; // no wake-up: a signal handler cannot give one
    });
    EXPECT_FALSE(budget.waitWhileFull(stop));
    stopper.join();
}
