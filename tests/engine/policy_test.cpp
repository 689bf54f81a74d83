/*
 * Checks the pure rules for block size and conflicts: how many blocks lie between checkpoints for
 * each block size, which stored texts parse as a block size, and how a default action and an
 * apply-to-all answer combine into a decision made without asking.
 */
#include "engine/copy/blockpolicy.h"
#include "engine/copy/conflictrule.h"

#include <gtest/gtest.h>

using namespace vxn;

// Block size times interval gives the spacing: 512 × 256 is 128 KiB, and 4096 × 64 is 256 KiB.
TEST(BlockPolicy, CheckpointsComeEvery128KiBFor512AndEvery256KiBOtherwise) {
    const struct {
        std::int32_t blockSize, interval;
    } cases[] = {{512, 256}, {1024, 256}, {4096, 64}, {8192, 32}, {16384, 16}, {32768, 8}, {131072, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckpointIntervalFor(c.blockSize), c.interval) << c.blockSize;
}

// Parsing is strict: blanks, decimals, an empty text, zero and sizes not in the list all give no
// value.
TEST(BlockPolicy, StoredSizeMustBeExactlyOneOfTheSizes) {
    EXPECT_EQ(ParseStoredBlockSize("4096"), 4096);
    EXPECT_EQ(ParseStoredBlockSize("32768"), 32768);
    for (const char* text : {"2048", " 4096", "4096 ", "", "0", "abc", "512.0"})
        EXPECT_FALSE(ParseStoredBlockSize(text).has_value()) << '"' << text << '"';
}

// Any default other than Ask decides on its own and ignores the apply-to-all answer; under Ask the
// answer decides, and Ask with no answer must still ask.
TEST(ConflictRule, DefaultActionWinsOverAnAnswerForAll) {
    using D = DefaultAction;
    using A = ApplyToAllChoice;
    using C = ConflictDecision;
    const struct {
        D action;
        A all;
        C decision;
    } cases[] = {
        {D::Ask, A::RewriteAll, C::Rewrite}, {D::Ask, A::ResumeAll, C::Resume},
        {D::Ask, A::SkipAll, C::Skip},       {D::Rewrite, A::ResumeAll, C::Rewrite},
        {D::Resume, A::SkipAll, C::Resume},  {D::Skip, A::RewriteAll, C::Skip},
        {D::Rewrite, A::None, C::Rewrite},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(DecidesWithoutAsking(c.action, c.all));
        EXPECT_EQ(AutomaticDecision(c.action, c.all), c.decision);
    }
    EXPECT_FALSE(DecidesWithoutAsking(D::Ask, A::None));
}
