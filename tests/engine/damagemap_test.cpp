// The record of zero-filled stretches: the range set, the ddrescue mapfile it is stored as, its
// durable storage, its collection while blocks move, and the real ddrescue tools reading it.

#include "engine/copy/blocktransfer.h"
#include "engine/copy/damagemap.h"
#include "tests/engine/faultyio.h"
#include "tests/engine/runprogram.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace {

using Ranges = std::vector<ByteRange>;

// The largest offset a range can reach; used both to make add clamp an end that would overflow and
// as a cut that keeps every range.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Adds the ranges one at a time, so the map holds whatever add makes of them after joining,
// sorting and clamping, not the input list as given.
DamageMap MapOf(const Ranges& ranges) {
    DamageMap map;
    for (const ByteRange& r : ranges)
        map.add(r.offset, r.length);
    return map;
}

// Renders each range as "[offset+length)" back to back, for failure messages only; ranges are not
// separated, so "[0+10)[20+5)" is two ranges.
std::string Describe(const Ranges& ranges) {
    std::ostringstream out;
    for (const ByteRange& r : ranges)
        out << "[" << r.offset << "+" << r.length << ")";
    return out.str();
}

// The names in `folder`, without "." and "..", sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list rather than an error, so a comparison
    // against the expected names fails instead.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    // Sorted because readdir returns entries in no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// One area line of a mapfile: its start, its size and the single status character; the defaulted
// comparison lets whole lists of areas be compared with EXPECT_EQ.
struct Area {
    std::int64_t pos, size;
    char status;
    bool operator==(const Area&) const = default;
};

// The area lines of a mapfile (those after the status line), read independently of the parser.
std::vector<Area> AreasOf(const std::string& text) {
    std::vector<Area> areas;
    std::istringstream lines(text);
    std::string line;
    // The first line that is neither blank nor a comment is the status line and is skipped; only
    // the lines after it are areas.
    bool status = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (!status) {
            status = true;
            continue;
        }
        std::istringstream words(line);
        std::string pos, size;
        char c = 0;
        // Extra words after the status character are ignored, and the status is the first
        // non-blank character after the size.
        words >> pos >> size >> c;
        // Base 0 accepts "0x" hex, leading-zero octal and decimal, as the mapfile allows; stoll
        // throws on a word that is no number, which fails the test loudly.
        areas.push_back({std::stoll(pos, nullptr, 0), std::stoll(size, nullptr, 0), c});
    }
    return areas;
}

} // namespace

// Each case adds its ranges in the given order. For "bridging several", {5,40} spans 5..45 and
// touches 0..10, 20..30 and 40..50, so they join into {0,50}, while 60..70 stays apart. In
// "clamped at the largest offset", kMax-10 plus 100 would overflow, so the range ends at kMax with
// a length of 10. In "the part before 0 is dropped", {-10,15} keeps 0..5 and {-20,5} ends at -15,
// so nothing of it is kept.
TEST(DamageMap, AddJoinsOverlappingAndTouchingRangesAndKeepsThemSorted) {
    struct Case {
        const char* what;
        Ranges added;
        Ranges expected;
    };
    const Case cases[] = {
        {"in order, apart", {{0, 10}, {20, 5}, {100, 1}}, {{0, 10}, {20, 5}, {100, 1}}},
        {"out of order", {{100, 1}, {0, 10}, {20, 5}}, {{0, 10}, {20, 5}, {100, 1}}},
        {"touching on the right", {{0, 10}, {10, 5}}, {{0, 15}}},
        {"touching on the left", {{10, 5}, {0, 10}}, {{0, 15}}},
        {"overlapping", {{0, 10}, {5, 10}}, {{0, 15}}},
        {"contained", {{0, 100}, {10, 5}}, {{0, 100}}},
        {"covering", {{10, 5}, {0, 100}}, {{0, 100}}},
        {"bridging several", {{0, 10}, {20, 10}, {40, 10}, {60, 10}, {5, 40}}, {{0, 50}, {60, 10}}},
        {"filling a gap exactly", {{0, 10}, {20, 10}, {10, 10}}, {{0, 30}}},
        {"one byte apart stays apart", {{0, 10}, {11, 10}}, {{0, 10}, {11, 10}}},
        {"between two, touching neither", {{0, 10}, {30, 10}, {15, 5}}, {{0, 10}, {15, 5}, {30, 10}}},
        {"empty and negative lengths", {{5, 0}, {7, -3}}, {}},
        {"the part before 0 is dropped", {{-10, 15}, {-20, 5}}, {{0, 5}}},
        {"clamped at the largest offset", {{kMax - 10, 100}}, {{kMax - 10, 10}}},
    };
    // Besides the ranges, damagedBytes must equal the sum of the expected lengths and empty must
    // agree, so all three views of the map stay consistent.
    for (const Case& c : cases) {
        const DamageMap map = MapOf(c.added);
        EXPECT_EQ(map.ranges(), c.expected) << c.what << ": got " << Describe(map.ranges());
        std::int64_t total = 0;
        for (const ByteRange& r : c.expected)
            total += r.length;
        EXPECT_EQ(map.damagedBytes(), total) << c.what;
        EXPECT_EQ(map.empty(), c.expected.empty()) << c.what;
    }
}

// With the ranges 10..20, 30..40 and 50..60, a cut inside a range keeps the part before it (35
// leaves {30,5}). A cut at a range's start drops that range whole (10 leaves nothing). A cut at or
// after the last end keeps everything.
TEST(DamageMap, CutAtDropsEverythingFromTheOffsetOn) {
    const Ranges start{{10, 10}, {30, 10}, {50, 10}};
    struct Case {
        std::int64_t cut;
        Ranges expected;
    };
    const Case cases[] = {
        {0, {}},
        {10, {}},
        {11, {{10, 1}}},
        {20, {{10, 10}}},
        {25, {{10, 10}}},
        {35, {{10, 10}, {30, 5}}},
        {50, {{10, 10}, {30, 10}}},
        {59, {{10, 10}, {30, 10}, {50, 9}}},
        {60, start},
        {kMax, start},
    };
    for (const Case& c : cases) {
        // A fresh map for each case, because cutAt changes the map it is called on.
        DamageMap map = MapOf(start);
        map.cutAt(c.cut);
        EXPECT_EQ(map.ranges(), c.expected) << "cut at " << c.cut << ": got " << Describe(map.ranges());
    }
}

TEST(DamageMapFormat, WritesAMapfileAsDdrescueDoes) {
    // Two damaged ranges in a file of 0x4E6D bytes. The gaps between them become '+' areas: 0x600
    // plus 0xA00 reaches 0x1000, and the tail 0x1800 plus 0x366D reaches the size. A finished
    // map's status line is position 0, '+', pass 1.
    const DamageMap map = MapOf({{0x400, 0x200}, {0x1000, 0x800}});
    EXPECT_EQ(FormatDamageMap(map, 0x4E6D, 0x4E6D),
              "# Mapfile. Created by Vexanor\n"
              "# Command line: none (a file copy that wrote zeros where the source could not be read)\n"
              "# current_pos  current_status  current_pass\n"
              "0x00000000     +               1\n"
              "#      pos        size  status\n"
              "0x00000000  0x00000400  +\n"
              "0x00000400  0x00000200  -\n"
              "0x00000600  0x00000A00  +\n"
              "0x00001000  0x00000800  -\n"
              "0x00001800  0x0000366D  +\n");
    // Unfinished: the status line says where copying goes on, and the rest is not tried.
    const std::string unfinished = FormatDamageMap(map, 0x4E6D, 0x2000);
    EXPECT_NE(unfinished.find("\n0x00002000     ?               1\n"), std::string::npos) << unfinished;
    EXPECT_NE(unfinished.find("\n0x00001800  0x00000800  +\n0x00002000  0x00002E6D  ?\n"), std::string::npos)
        << unfinished;
}

TEST(DamageMapFormat, AreasCoverTheWholeFileInOrder) {
    struct Case {
        const char* what;
        Ranges damage;
        std::int64_t size, copiedUpTo;
        std::vector<Area> expected;
    };
    // The areas must tile 0 to size with no gap. When the copy stopped at 400, damage 100..600 is
    // cut to {100,300,'-'} and the rest is one '?' area of 600. A copied end past the size counts
    // as finished. A zero-size file still gets one empty '?' area.
    const Case cases[] = {
        {"undamaged", {}, 1000, 1000, {{0, 1000, '+'}}},
        {"damage at both ends",
         {{0, 10}, {990, 10}},
         1000,
         1000,
         {{0, 10, '-'}, {10, 980, '+'}, {990, 10, '-'}}},
        {"all damaged", {{0, 1000}}, 1000, 1000, {{0, 1000, '-'}}},
        {"unfinished",
         {{100, 50}},
         1000,
         400,
         {{0, 100, '+'}, {100, 50, '-'}, {150, 250, '+'}, {400, 600, '?'}}},
        {"damage crossing the copied end is cut there",
         {{100, 500}},
         1000,
         400,
         {{0, 100, '+'}, {100, 300, '-'}, {400, 600, '?'}}},
        {"damage after the copied end is left out", {{500, 10}}, 1000, 400, {{0, 400, '+'}, {400, 600, '?'}}},
        {"nothing copied yet", {}, 1000, 0, {{0, 1000, '?'}}},
        {"damage past the file's end is left out",
         {{900, 500}},
         1000,
         1000,
         {{0, 900, '+'}, {900, 100, '-'}}},
        {"a copied end past the size counts as finished", {}, 1000, 5000, {{0, 1000, '+'}}},
        {"a zero-size file", {}, 0, 0, {{0, 0, '?'}}},
    };
    for (const Case& c : cases) {
        // AreasOf reads the text independently of ParseDamageMap, and the text must also parse, so
        // the writer and the parser are checked against each other.
        const std::string text = FormatDamageMap(MapOf(c.damage), c.size, c.copiedUpTo);
        EXPECT_EQ(AreasOf(text), c.expected) << c.what << ":\n" << text;
        EXPECT_TRUE(ParseDamageMap(text).has_value()) << c.what << ":\n" << text;
    }
}

TEST(DamageMapFormat, ParsingGivesTheMapBack) {
    // The last map starts 512 bytes below 1 TiB, so its offsets need more than eight hex digits
    // and the padded columns must widen rather than truncate.
    const Ranges maps[] = {
        {},
        {{0, 1}},
        {{0, 512}, {4096, 4096}, {1 << 20, 100}},
        {{(std::int64_t{1} << 40) - 512, 512}}, // past 4 GiB: wider than eight hex digits
    };
    for (const Ranges& ranges : maps) {
        const DamageMap map = MapOf(ranges);
        // The size ends 7 bytes past the last damage, so a '+' area follows it; with no damage the
        // size is 4096, so the map is one '+' area.
        const std::int64_t size = ranges.empty() ? 4096 : ranges.back().end() + 7;
        const auto parsed = ParseDamageMap(FormatDamageMap(map, size, size));
        ASSERT_TRUE(parsed.has_value()) << Describe(ranges);
        EXPECT_EQ(parsed->damaged, map) << Describe(ranges);
        EXPECT_TRUE(parsed->untried.empty()) << Describe(ranges);

        // Unfinished: what is not copied yet is untried, never damaged.
        const std::int64_t copied = size / 2;
        DamageMap expected = map;
        expected.cutAt(copied);
        const auto partial = ParseDamageMap(FormatDamageMap(map, size, copied));
        ASSERT_TRUE(partial.has_value()) << Describe(ranges);
        EXPECT_EQ(partial->damaged.ranges(), expected.ranges()) << Describe(ranges);
        EXPECT_EQ(partial->untried.ranges(), (Ranges{{copied, size - copied}})) << Describe(ranges);
        EXPECT_EQ(partial->triedUpTo(), copied) << Describe(ranges);
    }
    // A zero-size file's map parses to a default MapFile with only the status '+' set: no damage,
    // no untried bytes, no source and no copy state.
    MapFile finishedEmpty;
    finishedEmpty.status = '+';
    EXPECT_EQ(ParseDamageMap(FormatDamageMap({}, 0, 0)), finishedEmpty) << "a zero-size file's map";
}

TEST(DamageMapFormat, NamesItsSourceOnOneCommentLine) {
    // Source names with a space, '#', an embedded newline that looks like an area line, a
    // backslash, a control sequence and bytes that are not valid UTF-8. Each must come back
    // unchanged from one added line, so the newline cannot end the comment early.
    const std::string names[] = {"/media/disc/photo.raw", "/a b/#not a comment end", "/new\nline/0x0 1 -",
                                 "/back\\slash/\x1b[2J", "/\xc2\x9b/\xff"};
    for (const std::string& source : names) {
        // The same one-range map each time; the source line must leave its damage as it was.
        const std::string plain = FormatDamageMap(MapOf({{512, 512}}), 4096, 4096);
        std::string text = plain;
        AddMapfileSource(text, source);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  std::count(plain.begin(), plain.end(), '\n') + 1)
            << "one line more: " << text;
        const auto parsed = ParseDamageMap(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->source, source);
        EXPECT_EQ(parsed->damaged, MapOf({{512, 512}})) << text;
    }
    // Without AddMapfileSource the parsed source is absent, not an empty name.
    EXPECT_EQ(ParseDamageMap(FormatDamageMap({}, 10, 10))->source, std::nullopt) << "a map naming none";
}

TEST(DamageMapFormat, KeepsACopysStateWhileARepairIsUnderWay) {
    // States with all zeros, with large values and with a negative value, each written as a
    // comment by AddMapfileCopyState and expected back unchanged from the parse.
    const CopyState states[] = {
        {0, 0, 0}, {0444, 1'700'000'000'123'456'789, 981'173'106'789'000'000}, {04755, -1'500'000'000, 5}};
    for (const CopyState& state : states) {
        std::string text = FormatDamageMap(MapOf({{0, 512}}), 1024, 1024);
        AddMapfileCopyState(text, state);
        const auto parsed = ParseDamageMap(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->copyState, state) << text;
    }
    for (const char* line :
         {"# Copy state: 0444 1", "# Copy state: 0444 1 2 3", "# Copy state: 0999 1 2",
          "# Copy state: 17777 1 2", "# Copy state: 0444 a b", "# Copy state: 0444 1  2"}) {
        // The smallest map around the line: a comment, a status line without a pass, and one area.
        const std::string text = std::string("# Mapfile\n") + line + "\n0x0 +\n0x0 0x10 +\n";
        ASSERT_TRUE(ParseDamageMap(text).has_value()) << line << ": a comment never spoils a map";
        EXPECT_EQ(ParseDamageMap(text)->copyState, std::nullopt) << line;
    }
}

// Mapfiles written by GNU ddrescue 1.27 and ddrescuelog 1.27 (a test-mode map of bad sectors,
// options as their command lines say).
TEST(DamageMapParse, ReadsWhatDdrescueWrites) {
    struct Case {
        const char* what;
        std::string text;
        Ranges expected; // tried and unreadable
        Ranges untried = {};
    };
    // '-', '/' and '*' all count as damaged and adjacent ones join. In the -n case, 0x1000 '-',
    // 0x1200 '/' and 0x6400 '-' join into {0x1000,0x5600}, since 0x1000 plus 0x5600 is 0x6600. A
    // '?' area becomes untried, and ddrescuelog's text after a tab on a line is skipped like a
    // comment. An empty input's single zero-size '?' area leaves both lists empty.
    const Case cases[] = {
        {"finished with bad sectors",
         R"(# Mapfile. Created by GNU ddrescue version 1.27
# Command line: ddrescue -q -H bad.map src o1 m1
# Start time:   2026-12-15 16:20:57
# Current time: 2026-12-15 16:20:57
# Finished
# current_pos  current_status  current_pass
0x00006200     +               1
#      pos        size  status
0x00000000  0x00001000  +
0x00001000  0x00000400  -
0x00001400  0x00005000  +
0x00006400  0x00000200  -
0x00006600  0x000120A0  +
)",
         {{0x1000, 0x400}, {0x6400, 0x200}}},
        {"not scraped (-n): '/' next to '-'",
         R"(# Mapfile. Created by GNU ddrescue version 1.27
# Command line: ddrescue -q -n -H bad.map src o2 m2b
# Start time:   2026-12-15 16:20:57
# Current time: 2026-12-15 16:20:57
# Finished
# current_pos  current_status  current_pass
0x00006600     +               1
#      pos        size  status
0x00000000  0x00001000  +
0x00001000  0x00000200  -
0x00001200  0x00005200  /
0x00006400  0x00000200  -
0x00006600  0x000120A0  +
)",
         {{0x1000, 0x5600}}},
        {"not trimmed (-N): '*'",
         R"(# Mapfile. Created by GNU ddrescue version 1.27
# Command line: ddrescue -q -N -H bad.map src o3 m3
# Start time:   2026-12-15 16:20:57
# Current time: 2026-12-15 16:20:57
# Finished
# current_pos  current_status  current_pass
0x000186A0     +               2
#      pos        size  status
0x00000000  0x00010000  *
0x00010000  0x000086A0  +
)",
         {{0, 0x10000}}},
        {"a size limit (-s): '?' after it",
         R"(# Mapfile. Created by GNU ddrescue version 1.27
# Command line: ddrescue -q -s 0x3000 -H bad.map src o4 m4
# Start time:   2026-12-15 16:21:00
# Current time: 2026-12-15 16:21:00
# Finished
# current_pos  current_status  current_pass
0x00001400     +               1
#      pos        size  status
0x00000000  0x00001000  +
0x00001000  0x00000400  -
0x00001400  0x00001C00  +
0x00003000  0x000156A0  ?
)",
         {{0x1000, 0x400}},
         {{0x3000, 0x156A0}}},
        {"annotated by ddrescuelog -A: comments after tabs",
         "# Mapfile. Created by GNU ddrescuelog version 1.27\n"
         "# Command line: ddrescuelog -A m4\n"
         "# Start time:   2026-12-15 16:20:34\n"
         "# current_pos  current_status  current_pass\n"
         "0x00001400     +               1\t#  5120 B\n"
         "#      pos        size  status\n"
         "0x00000000  0x00001000  +\t#         0 B      4096  \n"
         "0x00001000  0x00000400  -\t#      4096 B      1024  \n"
         "0x00001400  0x00001C00  +\t#      5120 B      7168  \n"
         "0x00003000  0x000156A0  ?\t#     12288 B     87712  \n",
         {{0x1000, 0x400}},
         {{0x3000, 0x156A0}}},
        {"an empty input",
         R"(# Mapfile. Created by GNU ddrescue version 1.27
# Command line: ddrescue -q empty out map
# Start time:   2026-12-15 16:19:48
# Current time: 2026-12-15 16:19:48
# Finished
# current_pos  current_status  current_pass
0x00000000     +               1
#      pos        size  status
0x00000000  0x00000000  ?
)",
         {}},
    };
    for (const Case& c : cases) {
        const auto map = ParseDamageMap(c.text);
        ASSERT_TRUE(map.has_value()) << c.what;
        EXPECT_EQ(map->damaged.ranges(), c.expected) << c.what << ": got " << Describe(map->damaged.ranges());
        EXPECT_EQ(map->untried.ranges(), c.untried) << c.what << ": got " << Describe(map->untried.ranges());
    }
}

TEST(DamageMapParse, AcceptsHandEditedMapfiles) {
    struct Case {
        const char* what;
        std::string text;
        Ranges expected; // tried and unreadable
        Ranges untried = {};
    };
    // Octal 0144 is 100 and 010 is 8, so "octal" yields {100,8}. In "generating", '*' at 0 and '/'
    // at 1 join into {0,2}. A status line of "0 F 1" with a '?' area gives untried bytes only.
    // When the first area starts past 0, the bytes before it are untried. A range reaching exactly
    // kMax is accepted.
    const Case cases[] = {
        {"decimal", "0 + 1\n0 100 +\n100 28 -\n128 72 +\n", {{100, 28}}},
        {"octal", "0 + 1\n0 0144 +\n0144 010 -\n", {{100, 8}}},
        {"upper- and lower-case hex", "0X0 + 1\n0x0 0XfF +\n0xFf 0x1 -\n", {{255, 1}}},
        {"blank lines, indentation, tabs, CR LF", "\r\n  0\t+\t1\r\n\r\n\t0  10  -  \r\n", {{0, 10}}},
        {"no newline at the end", "0 + 1\n0 10 +\n10 5 -", {{10, 5}}},
        {"comments anywhere", "# a\n0 + 1 # b\n# c\n0 10 - #d\n10 5 +#e\n", {{0, 10}}},
        {"an old status line without a pass", "0 +\n0 10 +\n10 5 -\n", {{10, 5}}},
        {"every status of the status line", "0 F 1\n0 1 ?\n", {}, {{0, 1}}},
        {"generating", "0 G 3\n0 1 *\n1 1 /\n2 1 +\n", {{0, 2}}},
        {"no areas at all", "0x0 + 1\n", {}},
        {"the first area not at 0: what lies before is not known",
         "0 + 1\n100 10 +\n110 5 -\n",
         {{110, 5}},
         {{0, 100}}},
        {"the largest offset", "0 + 1\n0 0x7FFFFFFFFFFFFFFF -\n", {{0, kMax}}},
    };
    for (const Case& c : cases) {
        const auto map = ParseDamageMap(c.text);
        ASSERT_TRUE(map.has_value()) << c.what;
        EXPECT_EQ(map->damaged.ranges(), c.expected) << c.what << ": got " << Describe(map->damaged.ranges());
        EXPECT_EQ(map->untried.ranges(), c.untried) << c.what << ": got " << Describe(map->untried.ranges());
    }
}

TEST(DamageMapParse, RefusesMalformedText) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Areas must follow one another with no gap, overlap or reordering. An empty area is accepted
    // only as the single area of an empty file. Numbers are unsigned and have no multiplier. A
    // size that would carry the end past kMax is refused, as 1 plus 0x7FFFFFFFFFFFFFFF does.
    const Case cases[] = {
        {"empty", ""},
        {"only comments and blank lines", "# Mapfile. Created by Vexanor\n\n# x\n"},
        {"an unknown current status", "0 x 1\n0 10 +\n"},
        {"a pass of 0", "0 + 0\n0 10 +\n"},
        {"a pass that is no number", "0 + one\n0 10 +\n"},
        {"a status line with too much", "0 + 1 2\n0 10 +\n"},
        {"a status line without a status", "0\n0 10 +\n"},
        {"an unknown area status", "0 + 1\n0 10 F\n"},
        {"an area without a status", "0 + 1\n0 10\n"},
        {"an area with too much", "0 + 1\n0 10 + x\n"},
        {"a status of two characters", "0 + 1\n0 10 +-\n"},
        {"a gap", "0 + 1\n0 10 +\n11 5 -\n"},
        {"an overlap", "0 + 1\n0 10 +\n9 5 -\n"},
        {"areas out of order", "0 + 1\n10 5 -\n0 10 +\n"},
        {"an empty area among others", "0 + 1\n0 10 +\n10 0 -\n10 5 +\n"},
        {"an area after an empty one", "0 + 1\n0 0 ?\n0 5 +\n"},
        {"a negative number", "0 + 1\n0 -5 +\n"},
        {"a signed position", "+0 + 1\n0 5 +\n"},
        {"a multiplier", "0 + 1\n0 1k +\n"},
        {"hex without digits", "0 + 1\n0 0x -\n"},
        {"a digit octal does not have", "0 + 1\n0 08 -\n"},
        {"a letter in a decimal", "0 + 1\n0 1a -\n"},
        {"a number too large", "0 + 1\n0 0x8000000000000000 -\n"},
        {"an area ending past the largest offset", "0 + 1\n1 0x7FFFFFFFFFFFFFFF -\n"},
        {"binary junk", std::string("0 + 1\n\0\x01\x02 10 +\n", 15)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseDamageMap(c.text).has_value()) << c.what;
}

TEST(DamageMapParse, RefusesAMapCutInsideAnAreaLine) {
    // A torn write can end anywhere; an area line cut short never passes for a whole one.
    const std::string text = FormatDamageMap(MapOf({{0x400, 0x200}, {0x1000, 0x800}}), 0x4E6D, 0x4E6D);
    // Cuts start at the first area line, because a cut earlier would leave no areas or no status
    // line at all.
    const std::size_t areaHeading = text.find("#      pos        size  status\n");
    ASSERT_NE(areaHeading, std::string::npos);
    const std::size_t firstArea = text.find('\n', areaHeading) + 1;
    int cuts = 0;
    for (std::size_t cut = firstArea; cut < text.size(); ++cut) {
        // A cut right after a newline drops whole lines, and a cut right before one leaves a whole
        // line without its newline, which "no newline at the end" accepts; both leave a shorter
        // map that is well formed.
        if (text[cut - 1] == '\n' || text[cut] == '\n')
            continue; // at a line's end the shorter map is well formed
        EXPECT_FALSE(ParseDamageMap(text.substr(0, cut)).has_value()) << "cut at " << cut;
        ++cuts;
    }
    // More than 100 cut positions checked, so the loop is known to have covered the area lines and
    // not stopped early.
    EXPECT_GT(cuts, 100);
}

TEST(DamageMapFile, WritesDurablyAndReplacesInOneStep) {
    TempDir dir;
    const std::string target = dir.write("data.bin", "payload");
    const std::string path = DamageMapPathOf(target);
    // The map lives next to the copy under the copy's name plus ".vxmap".
    EXPECT_EQ(path, target + ".vxmap");
    const DamageMap first = MapOf({{0, 512}});
    const DamageMap second = MapOf({{512, 1024}, {4096, 512}});

    // Private unless told otherwise (an unfinished copy's map); a finished one takes the copy's mode
    // without execute bits, whatever the umask; the mark names its source.
    const struct { unsigned mode, expected; } modes[] = {{0, 0600}, {0644, 0644}, {0755, 0644}};
    for (const auto& m : modes) {
        // A umask of 027 would clear the others' read bit; a resulting 0644 shows the mode is set
        // whatever the umask. It is restored right after the write, before any assertion can
        // return early.
        const mode_t old = ::umask(027);
        const SourceStamp stamp{8192, 1234, 1, 2};
        const IoResult written = m.mode == 0 ? WriteDamageMap(path, first, 8192, 8192, &stamp)
                                             : WriteDamageMap(path, first, 8192, 8192, &stamp, m.mode);
        ::umask(old);
        ASSERT_TRUE(written) << written.error();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, m.expected) << std::oct << m.mode;
        // The stamp passed to the write comes back through ReadCopyMark, here through its
        // modification time of 1234.
        const CopyMark mark = ReadCopyMark(path);
        EXPECT_EQ(mark.state, CopyMark::State::Marked);
        ASSERT_TRUE(mark.source.has_value());
        EXPECT_EQ(mark.source->modifiedNs, 1234);
    }
    // The text is exactly the formatted map, so the stamp passed to the write is not part of that
    // text.
    EXPECT_EQ(ReadFile(path), FormatDamageMap(first, 8192, 8192));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    // A reader holding the old map keeps reading the old map whole: the new one is a new file.
    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    // The second write passes no stamp and stops at 6000 of 8192 bytes, so the new text has an
    // untried tail.
    ASSERT_TRUE(WriteDamageMap(path, second, 8192, 6000));
    EXPECT_EQ(ReadFile(path), FormatDamageMap(second, 8192, 6000));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A different inode after the write shows the new text went into another file that took the
    // old name.
    EXPECT_NE(after.st_ino, before.st_ino) << "renamed over, not rewritten in place";
    std::string held(4096, '\0');
    held.resize(static_cast<std::size_t>(::read(reader, held.data(), held.size())));
    ::close(reader);
    EXPECT_EQ(held, FormatDamageMap(first, 8192, 8192));

    // Only the copy and its map remain, so whatever the write created on the way is gone once it
    // succeeds.
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"data.bin", "data.bin.vxmap"}))
        << "no temporary file is left";
    const auto read = ReadDamageMap(path);
    ASSERT_TRUE(read.has_value());
    // Both ranges of the second map end before 6000, so the cut leaves them whole; only [6000,
    // 8192) is untried.
    DamageMap expected = second;
    expected.cutAt(6000);
    EXPECT_EQ(read->damaged.ranges(), expected.ranges());
    EXPECT_EQ(read->untried.ranges(), (Ranges{{6000, 8192 - 6000}}));
}

TEST(DamageMapFile, AFailedWriteLeavesNothingBehind) {
    TempDir dir;
    // A folder stands where the map goes: everything up to the rename works, the rename fails.
    ASSERT_EQ(::mkdir(dir.file("t.vxmap").c_str(), 0755), 0);
    WriteFile(dir.file("t.vxmap/inside"), "x");
    EXPECT_FALSE(WriteDamageMap(dir.file("t.vxmap"), MapOf({{0, 10}}), 100, 100));
    // After the failure only the folder remains, with its content untouched: no half-written map
    // is left beside it.
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"t.vxmap"});
    EXPECT_EQ(NamesIn(dir.file("t.vxmap")), std::vector<std::string>{"inside"});

    // No folder to put it in: the error tells why.
    EXPECT_EQ(WriteDamageMap(dir.file("missing/t.vxmap"), MapOf({{0, 10}}), 100, 100).error(), ENOENT);
    WriteFile(dir.file("plain"), "x");
    // A regular file where the parent folder should be gives ENOTDIR, and a missing parent gives
    // ENOENT; neither failure adds any name to the folder.
    EXPECT_EQ(WriteDamageMap(dir.file("plain/t.vxmap"), MapOf({{0, 10}}), 100, 100).error(), ENOTDIR);
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"plain", "t.vxmap"}));
}

TEST(DamageMapFile, ReadGivesNothingForWhatIsNoMap) {
    TempDir dir;
    EXPECT_FALSE(ReadDamageMap(dir.file("missing.vxmap")).has_value()) << "missing";
    EXPECT_FALSE(ReadDamageMap(dir.path()).has_value()) << "a folder";
    EXPECT_FALSE(ReadDamageMap(dir.write("empty.vxmap", "")).has_value()) << "empty";
    EXPECT_FALSE(ReadDamageMap(dir.write("junk.vxmap", "not a map\n")).has_value()) << "junk";
    const std::string text = FormatDamageMap(MapOf({{10, 20}}), 100, 100);
    // Dropping the last 3 bytes of the last area line "0x0000001E  0x00000046  +\n" leaves it
    // without its status, so the torn map is refused, not taken as shorter.
    EXPECT_FALSE(ReadDamageMap(dir.write("torn.vxmap", text.substr(0, text.size() - 3))).has_value())
        << "torn";
    const auto whole = ReadDamageMap(dir.write("whole.vxmap", text));
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->damaged.ranges(), (Ranges{{10, 20}}));
}

TEST(DamageMapFile, RemoveDeletesTheMapAndAcceptsAMissingOne) {
    TempDir dir;
    const std::string path = dir.file("t.vxmap");
    ASSERT_TRUE(WriteDamageMap(path, MapOf({{0, 10}}), 100, 100));
    EXPECT_TRUE(RemoveDamageMap(path));
    EXPECT_FALSE(test::Exists(path));
    EXPECT_TRUE(RemoveDamageMap(path)) << "already gone";
    WriteFile(dir.file("plain"), "x");
    // Cleared first so the check sees the errno set by this call, not one left by earlier steps.
    errno = 0;
    EXPECT_FALSE(RemoveDamageMap(dir.file("plain/t.vxmap")));
    EXPECT_EQ(errno, ENOTDIR);
}

namespace {

// Moves a file through a BlockTransfer as a copy does: runs of blocks, then the last part.
struct TransferRun {
    // Whether every move succeeded; the moves stop at the first failure.
    bool ok = true;
    // The lines BlockTransfer reported, in order.
    std::vector<std::string> reports;
    DamageMap damage;
    std::string written;
    // How many pread calls FaultyIo counted during the whole transfer.
    int preadCalls = 0;
};

TransferRun Transfer(test::FaultyIo& io, const std::string& content, std::int32_t blockSize,
                     std::int64_t runBlocks, bool stopOnReadError = false) {
    TempDir dir;
    const std::string source = dir.write("source", content);
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(dir.file("partial").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    TransferRun run;
    BlockTransfer transfer(io, in, out, blockSize, stopOnReadError,
                           [&](const std::string& line) { run.reports.push_back(line); });
    const auto size = static_cast<std::int64_t>(content.size());
    const std::int64_t blocks = size / blockSize;
    for (std::int64_t b = 0; run.ok && b < blocks; b += runBlocks)
        run.ok = transfer.moveBlocks(b, std::min(runBlocks, blocks - b));
    if (run.ok)
        run.ok = transfer.moveFinalPart(blocks, static_cast<std::int32_t>(size - blocks * blockSize));
    // Called once after the last move, even after a failure, so the reports for the last
    // zero-filled run are in before they are compared.
    transfer.reportZeroedRun();
    run.damage = transfer.damage();
    ::close(in);
    ::close(out);
    // Read before the TempDir goes out of scope at return and takes the files with it.
    run.written = ReadFile(dir.file("partial"));
    run.preadCalls = io.preadCalls;
    return run;
}

// The ranges the "written as zeros" report lines name.
Ranges ReportedZeroedRanges(const std::vector<std::string>& reports) {
    Ranges ranges;
    for (const std::string& line : reports) {
        long long length = 0, position = 0;
        if (std::sscanf(line.c_str(), "Unreadable data in %lld bytes at position %lld", &length, &position) ==
            2)
            ranges.push_back({position - 1, length});
    }
    return ranges;
}

} // namespace

TEST(BlockTransferDamage, CollectsExactlyTheBlocksWrittenAsZeros) {
    struct Case {
        const char* what;
        std::int32_t blockSize;
        std::int64_t size;
        std::vector<std::pair<std::int64_t, std::int64_t>> bad; // [begin, end) unreadable
        bool copyRange;
        std::int64_t runBlocks;
        Ranges expected;
    };
    // A bad spot marks each whole block it touches. 1000..1100 lies in the blocks 512..1024 and
    // 1024..1536, giving {512,1024}. Spots at 600 and 1100 fall in adjacent blocks and join. Byte
    // 5000 lies in the block 4608..5120. 12338 lies in the 100-byte last part at 12288. 4096..8192
    // with blocks of 1024 is exactly the run of blocks 4 to 7.
    const Case cases[] = {
        {"one bad spot across two blocks", 512, 8192, {{1000, 1100}}, true, 16, {{512, 1024}}},
        {"read and write instead of in-kernel copies", 512, 8192, {{1000, 1100}}, false, 16, {{512, 1024}}},
        {"spots in adjacent blocks join", 512, 8192, {{600, 601}, {1100, 1101}}, true, 4, {{512, 1024}}},
        {"apart, in different runs", 512, 8192, {{0, 1}, {5000, 5001}}, true, 4, {{0, 512}, {4608, 512}}},
        {"the short last part",
         4096,
         3 * 4096 + 100,
         {{4106, 4116}, {12338, 12348}},
         true,
         2,
         {{4096, 4096}, {12288, 100}}},
        {"a whole run", 1024, 16 * 1024, {{4096, 8192}}, false, 4, {{4096, 4096}}},
    };
    for (const Case& c : cases) {
        test::FaultyIo io;
        for (const auto& [b, e] : c.bad)
            io.addBadRange(b, e);
        if (!c.copyRange)
            io.disableCopyRange();
        const std::string content = test::RandomBytes(static_cast<std::size_t>(c.size), 7);
        const TransferRun run = Transfer(io, content, c.blockSize, c.runBlocks);
        ASSERT_TRUE(run.ok) << c.what;
        EXPECT_EQ(run.damage.ranges(), c.expected) << c.what << ": got " << Describe(run.damage.ranges());
        // The report lines and the collected map must name the same ranges.
        EXPECT_EQ(ReportedZeroedRanges(run.reports), c.expected) << c.what << ": the reports are unchanged";
        // Outside the damage the copy is the source; every unreadable byte inside it is zero.
        ASSERT_EQ(run.written.size(), content.size()) << c.what;
        std::string expected = content;
        std::string got = run.written;
        // The damaged ranges are zeroed in both copies, so the comparison after this loop checks
        // only the bytes outside them, which must equal the source.
        for (const ByteRange& r : c.expected)
            for (std::int64_t i = r.offset; i < r.end(); ++i)
                expected[static_cast<std::size_t>(i)] = got[static_cast<std::size_t>(i)] = 0;
        EXPECT_EQ(got, expected) << c.what << ": bytes outside the damage";
        // Every byte of each bad spot must be zero in the written file.
        for (const auto& [b, e] : c.bad)
            for (std::int64_t i = b; i < e; ++i)
                EXPECT_EQ(run.written[static_cast<std::size_t>(i)], '\0') << c.what << " at " << i;
    }
}

TEST(BlockTransferDamage, NothingIsCollectedWhereNothingWasZeroFilled) {
    {
        test::FaultyIo io;
        // 64 full blocks move by in-kernel copy, which counts no pread; only the 3-byte last part
        // is read with pread.
        const TransferRun run = Transfer(io, test::RandomBytes(64 * 512 + 3, 1), 512, 16);
        EXPECT_TRUE(run.ok);
        EXPECT_TRUE(run.damage.empty()) << "a clean copy";
        EXPECT_TRUE(run.reports.empty());
        EXPECT_EQ(run.preadCalls, 1) << "in-kernel copies only, and one read of the 3-byte last part";
    }
    {
        test::FaultyIo io;
        io.addBadRange(600, 700);
        // With stopOnReadError set, the bad spot ends the copy instead of being zero-filled, so
        // nothing lands in the map.
        const TransferRun run = Transfer(io, test::RandomBytes(8192, 2), 512, 16, /*stopOnReadError=*/true);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.damage.empty()) << "reads that must not fail stop the copy instead";
    }
    {
        // The zero-filled block cannot be written: it is not in the file, so not in the map.
        test::FaultyIo io;
        io.addBadRange(600, 700);
        // The bad spot 600..700 lies in the block 512..1024, and the copy must fail with the map
        // left empty.
        io.setWriteLimit(700);
        const TransferRun run = Transfer(io, test::RandomBytes(8192, 3), 512, 16);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.damage.empty()) << Describe(run.damage.ranges());
    }
}

namespace {

// The path of a GNU ddrescue tool, failing the test when it is missing: these tests are the proof
// that the maps work with the real tools, and a machine without them must not pass them silently.
std::string DdrescueTool(const std::string& name) {
    const std::string path = test::FindOnPath(name);
    // EXPECT records the failure but returns the empty path; each caller then asserts the path is
    // non-empty so the test stops there.
    EXPECT_FALSE(path.empty()) << name << " is not installed (package gddrescue; scripts/install-deps.sh "
                               << "installs it): the damage map cannot be checked against the real tools";
    return path;
}

} // namespace

TEST(DamageMapWithDdrescue, DdrescuelogReadsExactlyTheZeroFilledBytes) {
    const std::string ddrescuelog = DdrescueTool("ddrescuelog");
    ASSERT_FALSE(ddrescuelog.empty());
    TempDir dir;
    const std::int64_t size = 20077;
    // The size is 20077, so the last range starts at 19488. The damage totals 512+512+2048+589 =
    // 3661 bytes in 4 areas, and the rest, 16416 bytes, is rescued, as the status output below
    // must say.
    const DamageMap damage = MapOf({{0, 512}, {1024, 512}, {4096, 2048}, {size - 589, 589}});
    const std::string map = dir.file("t.vxmap");
    std::string text = FormatDamageMap(damage, size, size);
    AddMapfileSource(text, "/media/bad disc/a\nb.raw"); // the line it names the source on is a comment
    // WriteMapfile stores the text as given, so the source line is kept as AddMapfileSource wrote
    // it.
    ASSERT_TRUE(WriteMapfile(map, text));

    // With a block size of one byte, the bad-sector "blocks" listed are the damaged bytes.
    const test::ProgramRun list =
        test::RunProgram(ddrescuelog, {"--block-size=1", "--list-blocks=-", map}, dir.file("out"));
    ASSERT_EQ(list.exitCode, 0) << list.output;
    std::vector<std::int64_t> expected;
    // Every damaged byte's offset in order, which is what the one-byte blocks listed must match
    // line by line.
    for (const ByteRange& r : damage.ranges())
        for (std::int64_t i = r.offset; i < r.end(); ++i)
            expected.push_back(i);
    std::vector<std::int64_t> listed;
    std::istringstream lines(list.output);
    for (std::string line; std::getline(lines, line);)
        listed.push_back(std::stoll(line));
    EXPECT_EQ(listed, expected);

    const test::ProgramRun status = test::RunProgram(ddrescuelog, {"--show-status", map}, dir.file("out"));
    ASSERT_EQ(status.exitCode, 0) << status.output;
    EXPECT_NE(status.output.find("bad-sector:     3661 B,  in      4 area(s)"), std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("rescued:    16416 B"), std::string::npos) << status.output;
    EXPECT_NE(status.output.find("non-tried:        0 B"), std::string::npos) << status.output;
    // Not finished while there are bad sectors.
    EXPECT_NE(test::RunProgram(ddrescuelog, {"--done-status", map}, dir.file("out")).exitCode, 0);
}

TEST(DamageMapWithDdrescue, DdrescueFillsExactlyTheZeroFilledRangesFromALaterReadableSource) {
    const std::string ddrescue = DdrescueTool("ddrescue");
    const std::string ddrescuelog = DdrescueTool("ddrescuelog");
    ASSERT_FALSE(ddrescue.empty());
    ASSERT_FALSE(ddrescuelog.empty());
    // The size is 40077, so the last range starts at 40077-77-512 = 39488 and runs to the end.
    const std::int64_t size = 40000 + 77;
    // The first copy's source, and the same source read again later: a different content everywhere,
    // so that any byte ddrescue takes from it outside the damage would show.
    const std::string original = test::RandomBytes(static_cast<std::size_t>(size), 11);
    const std::string later = test::RandomBytes(static_cast<std::size_t>(size), 12);
    const DamageMap damage = MapOf({{512, 512}, {8192, 4096}, {20480, 512}, {size - 77 - 512, 512 + 77}});

    struct Case {
        const char* what;
        std::int64_t copiedUpTo; // where the first copy stopped
    };
    // The stopped case ends at 30000, so the cut drops the last range at 39488; the earlier ranges
    // stay whole.
    const Case cases[] = {{"a finished copy", size}, {"a copy stopped on the way", 30000}};
    for (const Case& c : cases) {
        TempDir dir;
        // The target as the copy left it: the source's bytes, zeros where it could not be read,
        // and nothing after where the copy stopped.
        DamageMap left = damage;
        left.cutAt(c.copiedUpTo);
        // The target ends where the copy stopped, and its damaged ranges hold zeros, as a
        // zero-filling copy leaves them.
        std::string target = original.substr(0, static_cast<std::size_t>(c.copiedUpTo));
        for (const ByteRange& r : left.ranges())
            std::fill_n(target.begin() + r.offset, r.length, '\0');
        const std::string source = dir.write("later", later);
        const std::string targetPath = dir.write("target", target);
        const std::string map = DamageMapPathOf(targetPath);
        // The map records copiedUpTo, so ddrescue sees the bytes after it as untried.
        ASSERT_TRUE(WriteDamageMap(map, left, size, c.copiedUpTo)) << c.what;

        // -r1: one retry pass over the bad sectors, which ddrescue otherwise leaves alone.
        const test::ProgramRun run =
            test::RunProgram(ddrescue, {"-q", "-r1", source, targetPath, map}, dir.file("out"));
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.output;

        std::string expected = target;
        expected.resize(static_cast<std::size_t>(size));
        DamageMap filled = left;
        // The untried tail is filled too. For the finished copy its length is 0, which add
        // ignores.
        filled.add(c.copiedUpTo, size - c.copiedUpTo);
        // Only the damaged and untried ranges are taken from the later source; every other byte
        // must stay as the first copy left it.
        for (const ByteRange& r : filled.ranges())
            std::copy_n(later.begin() + r.offset, r.length, expected.begin() + r.offset);
        const std::string result = ReadFile(targetPath);
        ASSERT_EQ(result.size(), expected.size()) << c.what;
        EXPECT_TRUE(result == expected)
            << c.what << ": the first difference is at byte "
            << std::mismatch(result.begin(), result.end(), expected.begin()).first - result.begin();

        // After ddrescue the map is ddrescue's own text, and it must still parse and show nothing
        // damaged or untried.
        const auto after = ReadDamageMap(map);
        ASSERT_TRUE(after.has_value()) << c.what << ": ddrescue's own map is read back";
        EXPECT_TRUE(after->damaged.empty() && after->untried.empty()) << c.what << ": " << ReadFile(map);
        // One '+' area over the whole size: ddrescue read every range it was given.
        EXPECT_EQ(AreasOf(ReadFile(map)), (std::vector<Area>{{0, size, '+'}})) << c.what;
        EXPECT_EQ(test::RunProgram(ddrescuelog, {"--done-status", map}, dir.file("out")).exitCode, 0)
            << c.what;
    }
}
