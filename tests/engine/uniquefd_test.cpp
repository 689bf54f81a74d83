/*
 * Checks UniqueFd, the owner of one file descriptor. It closes what it holds when it goes and
 * passes it on by move; release hands it out, reset swaps it and close ends it early. Each test
 * opens /dev/null and asks fcntl whether a number is still open.
 */
#include "engine/io/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <utility>

#include <gtest/gtest.h>

using namespace vxn;

namespace {

int OpenNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// F_GETFD fails with EBADF on a number that is not open, so this tells open from closed without
// touching the file.
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

TEST(UniqueFd, ClosesItsDescriptorOnceWhenItGoes) {
    const int fd = OpenNull();
    ASSERT_GE(fd, 0);
    int reused = -1;
    {
        UniqueFd moved(fd);
        {
            UniqueFd owner(std::move(moved));
            EXPECT_FALSE(moved);
            EXPECT_EQ(moved.get(), -1);
            EXPECT_TRUE(owner);
            EXPECT_EQ(owner.get(), fd);
            EXPECT_TRUE(IsOpen(fd));
        }
        EXPECT_FALSE(IsOpen(fd));
        // The lowest free number comes back: a second close by the moved-from object would hit it.
        reused = OpenNull();
        ASSERT_EQ(reused, fd);
    }
    // The moved-from object has gone by now; the reused number still being open shows that it
    // closed nothing.
    EXPECT_TRUE(IsOpen(reused));
    ::close(reused);
}

TEST(UniqueFd, MoveAssignmentClosesWhatTheTargetHeld) {
    const int first = OpenNull();
    const int second = OpenNull();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    UniqueFd target(first);
    UniqueFd source(second);
    target = std::move(source);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
    EXPECT_EQ(target.get(), second);
    EXPECT_FALSE(source);
    // A self-move must neither close nor drop the descriptor.
    target = std::move(target);
    EXPECT_TRUE(IsOpen(second)) << "a self-move keeps the descriptor";
}

TEST(UniqueFd, ReleaseHandsTheDescriptorOutWithoutClosingIt) {
    const int fd = OpenNull();
    ASSERT_GE(fd, 0);
    int released = -1;
    {
        UniqueFd owner(fd);
        released = owner.release();
        EXPECT_FALSE(owner);
    }
    EXPECT_EQ(released, fd);
    EXPECT_TRUE(IsOpen(fd));
    ::close(fd);
}

TEST(UniqueFd, ResetClosesTheOldDescriptorAndKeepsTheNewOne) {
    const int first = OpenNull();
    const int second = OpenNull();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    UniqueFd owner(first);
    owner.reset(second);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
    owner.reset(second);
    EXPECT_TRUE(IsOpen(second)) << "taking the same descriptor again must not close it";
    owner.reset();
    EXPECT_FALSE(IsOpen(second));
    EXPECT_FALSE(owner);
}

TEST(UniqueFd, CloseReportsWhatTheSystemCallReturned) {
    const int fd = OpenNull();
    ASSERT_GE(fd, 0);
    UniqueFd owner(fd);
    EXPECT_EQ(owner.close(), 0);
    EXPECT_FALSE(IsOpen(fd));
    EXPECT_FALSE(owner);
    EXPECT_EQ(owner.close(), 0) << "nothing left to close";

    // 1 << 20 is 1048576. close fails with EBADF and still leaves the object empty.
    UniqueFd bad(1 << 20); // far above any descriptor this process has
    errno = 0;
    EXPECT_EQ(bad.close(), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(bad);
}
