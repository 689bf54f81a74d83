// What decoding asks of memory, watched by an AllocationProbe: a program of its own, since the probe
// replaces the global operator new.

#include "engine/journal/journalrecord.h"
#include "tests/engine/allocationprobe.h"
#include "tests/engine/journalbytes.h"

#include <gtest/gtest.h>

using namespace vxn;
using namespace vxn::test;

TEST(JournalRecord, CountsAskingForMillionsOfStringsCostNoMoreThanWhatIsThere) {
    // Counts that ask for hundreds of millions of elements, in front of a few long paths: a reader
    // that reserves for the count, even bounded by two bytes an element, asks for many times the input.
    const std::string a(65535, 'a'), b(65535, 'b');
    const std::uint32_t kHuge = 500'000'000;
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<JournalEntry> entries;
    } cases[] = {
        {"sources ask for 500 million, 16 are there, no targets",
         U32(0x7fffffff) + U32(0) + ArrayHead(kHuge) + Text("") + Texts(a, 16),
         std::vector<JournalEntry>(16, {a, ""})},
        {"sources ask for 500 million, a thousand empty ones and 8 long ones are there",
         U32(0x7fffffff) + U32(0) + ArrayHead(kHuge) + Texts("", 1000) + Texts(a, 8),
         [&] {
             std::vector<JournalEntry> e(999, {"", ""});
             e.insert(e.end(), 8, {a, ""});
             return e;
         }()},
        {"targets ask for 500 million after 16 whole sources",
         U32(16) + U32(0) + ArrayHead(17) + Text("") + Texts(a, 16) + ArrayHead(kHuge) + Text("") +
             Texts(b, 16),
         std::vector<JournalEntry>(16, {a, b})},
    };
    for (const auto& c : cases) {
        JournalRecord back;
        std::size_t largest = 0;
        {
            AllocationProbe probe;
            back = DecodeJournal(c.bytes);
            largest = probe.largest();
        }
        EXPECT_FALSE(back.intact) << c.what;
        EXPECT_EQ(back.entries, c.entries) << c.what;
        EXPECT_LE(largest, c.bytes.size()) << c.what << ": one allocation larger than the whole input";
        EXPECT_LE(back.entries.capacity(), c.bytes.size() / 2) << c.what;
    }
}
