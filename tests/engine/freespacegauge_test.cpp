#include "engine/io/freespace.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vxn {
namespace {

using namespace std::chrono_literals;
using Clock = FreeSpaceGauge::Clock;

// A file system whose free space the test sets, and which counts how often it is asked.
struct FakeDisk {
    std::optional<std::int64_t> free = 1000;
    std::vector<std::string> asked;
    FreeSpaceGauge::Look look() {
        return [this](const std::string& path) {
            asked.push_back(path);
            return free;
        };
    }
};

class FreeSpaceGaugeTest : public ::testing::Test {
  protected:
    FakeDisk disk;
    FreeSpaceGauge gauge{disk.look()};
    const Clock::time_point t0 = Clock::now();
};

TEST_F(FreeSpaceGaugeTest, AsksOncePerFolderAndQuarterSecondAndCountsDownBetween) {
    EXPECT_EQ(gauge.freeBytesFor("/t/a", 100, t0), 1000);
    EXPECT_EQ(gauge.freeBytesFor("/t/b", 100, t0 + 10ms), 900);
    EXPECT_EQ(gauge.freeBytesFor("/t/c", 300, t0 + 20ms), 800);
    EXPECT_EQ(disk.asked.size(), 1u);

    disk.free = 5000; // somebody else freed space meanwhile
    EXPECT_EQ(gauge.freeBytesFor("/t/d", 1, t0 + 300ms), 5000) << "a stale count is asked again";
    EXPECT_EQ(gauge.freeBytesFor("/u/e", 1, t0 + 310ms), 5000) << "another folder is asked on its own";
    EXPECT_EQ(disk.asked, (std::vector<std::string>{"/t/a", "/t/d", "/u/e"}));
}

TEST_F(FreeSpaceGaugeTest, ACountTooLowForTheFileIsCheckedWithTheFileSystem) {
    EXPECT_EQ(gauge.freeBytesFor("/t/a", 900, t0), 1000);
    // Counted down to 100; the file system still has 1000 (the first file needed less than said).
    EXPECT_EQ(gauge.freeBytesFor("/t/b", 500, t0 + 1ms), 1000);
    EXPECT_EQ(disk.asked.size(), 2u);
    // A real shortage is told as it is.
    disk.free = 200;
    EXPECT_EQ(gauge.freeBytesFor("/t/c", 700, t0 + 2ms), 200);
}

TEST_F(FreeSpaceGaugeTest, AFileSystemThatTellsNothingStaysUntoldUntilAskedAgain) {
    disk.free = std::nullopt;
    EXPECT_EQ(gauge.freeBytesFor("/n/a", 100, t0), std::nullopt);
    EXPECT_EQ(gauge.freeBytesFor("/n/b", 100, t0 + 1ms), std::nullopt);
    EXPECT_EQ(disk.asked.size(), 1u);
}

} // namespace
} // namespace vxn
