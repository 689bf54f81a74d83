/*
 * Exercises resizer::UniqueFd as sole owner of a descriptor. It closes the descriptor when it goes
 * out of scope, and close() reports failure through its result and errno while still giving up
 * ownership. It holds -1 from a failed open without changing errno, and moves hand the descriptor
 * over while closing the one replaced. Whether a number is still open is probed with fcntl.
 */
#include "resizer/core/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

using resizer::UniqueFd;

namespace {

bool IsOpenDescriptor(int fd) {
    // F_GETFD returns -1 for a number that is not an open descriptor.
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenDevNull() {
    // O_CLOEXEC keeps the descriptor from leaking into processes the test runner may spawn.
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(UniqueFd, ClosesItsDescriptorWhenItGoes) {
    int fd = -1;
    {
        const UniqueFd file(OpenDevNull());
        fd = file.get();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(file.isOpen());
        EXPECT_TRUE(IsOpenDescriptor(fd));
    }
    EXPECT_FALSE(IsOpenDescriptor(fd));
}

TEST(UniqueFd, CloseClosesOnceAndLeavesNothingOwned) {
    UniqueFd file(OpenDevNull());
    const int fd = file.get();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(IsOpenDescriptor(fd));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.get(), -1);
    // Closing an empty holder again still reports success.
    EXPECT_TRUE(file.close()) << "nothing left to close";
}

TEST(UniqueFd, CloseReportsAFailedCloseWithItsErrno) {
    UniqueFd file(OpenDevNull());
    ASSERT_TRUE(file.isOpen());
    ASSERT_EQ(::close(file.get()), 0); // closed behind its back: its own close now fails
    // Cleared first, so EBADF afterwards can only come from close().
    errno = 0;
    EXPECT_FALSE(file.close());
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(file.isOpen());
}

TEST(UniqueFd, HoldsAFailedOpenWithoutTouchingErrno) {
    // The open fails before the constructor runs, so an ENOENT still in errno shows the
    // constructor left errno alone.
    const UniqueFd file(::open("/nonexistent-folder/file", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.get(), -1);
}

TEST(UniqueFd, MovingHandsOverTheDescriptorAndClosesTheOneReplaced) {
    UniqueFd first(OpenDevNull());
    UniqueFd second(OpenDevNull());
    const int firstFd = first.get();
    const int secondFd = second.get();
    ASSERT_GE(firstFd, 0);
    ASSERT_GE(secondFd, 0);

    UniqueFd moved(std::move(first));
    EXPECT_EQ(moved.get(), firstFd);
    EXPECT_FALSE(first.isOpen());
    // Move construction only hands the number over; it must stay open.
    EXPECT_TRUE(IsOpenDescriptor(firstFd));

    moved = std::move(second);
    EXPECT_EQ(moved.get(), secondFd);
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(IsOpenDescriptor(firstFd)) << "the descriptor replaced is closed";
    EXPECT_TRUE(IsOpenDescriptor(secondFd));

    EXPECT_TRUE(moved.close());
    EXPECT_FALSE(IsOpenDescriptor(secondFd));
}

} // namespace
