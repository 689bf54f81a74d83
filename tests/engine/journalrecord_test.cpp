/*
 * Checks the journal's binary form: EncodeJournal turns a JournalRecord (a reserved value plus an
 * ordered list of source/target entries) into bytes, and DecodeJournal reads them back. Exact byte
 * layouts are pinned for the empty and one-entry cases, and round trips must keep order, targets,
 * the reserved value and names that are not UTF-8. Truncated or damaged input must decode to no
 * more than the entries actually stored, with intact set only for the exact layout the encoder
 * writes. JournalKey must hand back a path's bytes unchanged.
 */
#include "engine/journal/journalrecord.h"
#include "tests/engine/journalbytes.h"

#include <gtest/gtest.h>

using namespace vxn;
using namespace vxn::test;

namespace {

// Shared input: a non-zero reserved value, so a round trip can show that it is kept, and a middle
// entry with an empty target, so a missing target must survive encoding.
JournalRecord ThreeEntries() {
    JournalRecord r;
    r.reserved = 0x01020304;
    r.entries = {{"/a/one", "/t/one"}, {"/a/two", ""}, {"/a/three", "/t/three"}};
    return r;
}

} // namespace

// The expected bytes are written out in full, so a layout change fails here even if encoder and
// decoder change together; decoding is checked against the hand-built bytes, not against the
// encoder's output.
TEST(JournalRecord, OneEntryWithoutTargetIsTheDocumented44Bytes) {
    JournalRecord r;
    r.entries = {{"c:\\a.txt", ""}};
    const Bytes expected = Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} +
                           Text("c:\\a.txt") + Bytes{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes encoded = EncodeJournal(r);
    EXPECT_EQ(encoded.size(), 44u);
    EXPECT_EQ(encoded, expected);
    EXPECT_EQ(DecodeJournal(expected).entries, r.entries);
}

// An empty record still writes a header and two empty element lists, so its encoding is 32 bytes
// rather than nothing.
TEST(JournalRecord, EmptyJournalIs32Bytes) {
    const Bytes expected{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(EncodeJournal({}), expected);
    EXPECT_TRUE(DecodeJournal(expected).entries.empty());
}

TEST(JournalRecord, RoundTripKeepsOrderTargetsAndReserved) {
    const JournalRecord r = ThreeEntries();
    const JournalRecord back = DecodeJournal(EncodeJournal(r));
    EXPECT_EQ(back.entries, r.entries);
    EXPECT_EQ(back.reserved, r.reserved);
}

// Cuts the encoding at every length short of the whole. Each cut must decode to no more entries
// than were written, and each source it returns must match the original at the same index, so
// damage at the tail only loses entries from the end; targets are not compared.
TEST(JournalRecord, EveryTruncationGivesAPrefixOfTheEntries) {
    const JournalRecord r = ThreeEntries();
    const Bytes full = EncodeJournal(r);
    for (std::size_t length = 0; length < full.size(); ++length) {
        const JournalRecord back = DecodeJournal(Bytes(full.begin(), full.begin() + length));
        ASSERT_LE(back.entries.size(), r.entries.size()) << length;
        for (std::size_t i = 0; i < back.entries.size(); ++i)
            EXPECT_EQ(back.entries[i].source, r.entries[i].source) << length;
    }
}

// Each case is a hand-built damaged file, and the decoder must return exactly the listed entries.
// A count larger than what is stored still yields the stored entry, missing targets give the
// source with an empty target, and anything it cannot place gives an empty list.
TEST(JournalRecord, DamagedHeadersNeverReadOutOfBounds) {
    // One stored element list holding "/x"; targetsOne differs only in its text, so the cases that
    // reuse them vary just in the leading header.
    const Bytes sourcesOne = Bytes{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} + Text("/x");
    const Bytes targetsOne = Bytes{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} + Text("/y");
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<JournalEntry> entries;
    } cases[] = {
        {"count larger than the stored elements",
         Bytes{9, 0, 0, 0, 0, 0, 0, 0} + sourcesOne + targetsOne,
         {{"/x", "/y"}}},
        {"negative count", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0} + sourcesOne + targetsOne, {}},
        {"two dimensions",
         Bytes{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0} + Text("") + Text("/x"),
         {}},
        {"huge element count, no data",
         Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
         {}},
        {"string longer than the file",
         Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 0, 'a'},
         {}},
        {"targets missing", Bytes{1, 0, 0, 0, 0, 0, 0, 0} + sourcesOne, {{"/x", ""}}},
        {"lower bound 1 shifts the elements",
         Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0} + Text("/x") +
             Bytes{1, 0, 1, 0, 0, 0, 1, 0, 0, 0} + Text("/y"),
         {{"/x", "/y"}}},
        {"empty file", Bytes{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeJournal(c.bytes).entries, c.entries) << c.what;
}

// intact tells a record that matches the encoder's output exactly from one read only in part. An
// empty file counts as intact because it is a fresh journal; trailing bytes, a cut, a wrong count,
// extra dimensions, a shifted lower bound or text in the unused element 0 all clear it, while the
// last column shows how many entries are still recovered.
TEST(JournalRecord, IntactOnlyForTheExactLayoutTheEncoderWrites) {
    const Bytes full = EncodeJournal(ThreeEntries());
    const Bytes sourcesOne = Bytes{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} + Text("/x");
    const Bytes targetsOne = Bytes{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} + Text("/y");
    const struct {
        const char* what;
        Bytes bytes;
        bool intact;
        std::size_t entries;
    } cases[] = {
        {"empty file: a fresh journal", Bytes{}, true, 0},
        {"empty journal", EncodeJournal({}), true, 0},
        {"three entries", full, true, 3},
        {"one entry", Bytes{1, 0, 0, 0, 0, 0, 0, 0} + sourcesOne + targetsOne, true, 1},
        {"trailing garbage", full + Bytes{0}, false, 3},
        {"cut in the last target", Bytes(full.begin(), full.end() - 1), false, 3},
        {"cut in the header", Bytes{1, 0, 0}, false, 0},
        {"count larger than the stored elements", Bytes{2, 0, 0, 0, 0, 0, 0, 0} + sourcesOne + targetsOne,
         false, 1},
        {"count smaller than the stored elements", Bytes{0, 0, 0, 0, 0, 0, 0, 0} + sourcesOne + targetsOne,
         false, 0},
        {"negative count", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0} + sourcesOne + targetsOne, false, 0},
        {"two dimensions",
         Bytes{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0} + Text("") + Text("/x"), false, 0},
        {"lower bound 1",
         Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0} + Text("/x") +
             Bytes{1, 0, 1, 0, 0, 0, 1, 0, 0, 0} + Text("/y"),
         false, 1},
        {"text in the unused element 0",
         Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0} + Text("/lost") + Text("/x") +
             targetsOne,
         false, 1},
    };
    for (const auto& c : cases) {
        const JournalRecord back = DecodeJournal(c.bytes);
        EXPECT_EQ(back.intact, c.intact) << c.what;
        EXPECT_EQ(back.entries.size(), c.entries) << c.what;
    }
}

// JournalKey must not fold case, trim blanks or convert encodings: each name maps to itself and
// differs from every other name in the list. Comparing addresses skips only the pairing of a name
// with itself.
TEST(JournalRecord, KeyIsTheExactBytesOfThePath) {
    // Linux names are case-sensitive bytes in no particular encoding: every one of these is its own file.
    const std::string names[] = {"/d/a.txt",       "/d/A.txt",    "/d/ a.txt", "/d/a.txt ", "/d/caf\xe9.txt",
                                 "/d/caf\xc9.txt", "/d/\xff\xfe", "/d/Ärger",  "/d/ärger"};
    for (const auto& a : names) {
        EXPECT_EQ(JournalKey(a), a);
        for (const auto& b : names) {
            if (&a != &b) {
                EXPECT_NE(JournalKey(a), JournalKey(b)) << a << " / " << b;
            }
        }
    }
}

// The second source is built with an explicit length of 6 so that all six of its bytes are part of
// the name; they must come back unchanged, with intact set.
TEST(JournalRecord, NamesThatAreNotUtf8RoundTripByteForByte) {
    JournalRecord r;
    r.entries = {{"/d/caf\xe9.txt", "/t/caf\xe9.txt"}, {std::string("/d/\x01\x80\xff", 6), ""}};
    const JournalRecord back = DecodeJournal(EncodeJournal(r));
    EXPECT_TRUE(back.intact);
    EXPECT_EQ(back.entries, r.entries);
}
