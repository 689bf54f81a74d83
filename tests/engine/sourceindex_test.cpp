#include "engine/queue/sourceindex.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace vxn {
namespace {

// Every path under one hash: each hit must be confirmed against the entry's own path.
struct OneHash {
    std::size_t operator()(const std::string&) const { return 7; }
};

TEST(SourceIndexTest, PathsUnderOneHashAreToldApartByThePathsTheEntriesHold) {
    std::map<EntryId, std::string> held{{1, "/a"}, {2, "/b"}, {3, "/c"}};
    const auto sourceOf = [&](EntryId id) -> const std::string* {
        const auto it = held.find(id);
        return it == held.end() ? nullptr : &it->second;
    };
    BasicSourceIndex<OneHash> index;
    for (const auto& [id, source] : held)
        index.add(source, id);
    EXPECT_EQ(index.find("/a", sourceOf), EntryId(1));
    EXPECT_EQ(index.find("/b", sourceOf), EntryId(2));
    EXPECT_EQ(index.find("/c", sourceOf), EntryId(3));
    EXPECT_EQ(index.find("/d", sourceOf), std::nullopt);

    index.remove("/b", 2);
    held.erase(2);
    EXPECT_EQ(index.find("/b", sourceOf), std::nullopt);
    EXPECT_EQ(index.find("/c", sourceOf), EntryId(3)) << "a removal takes only its own entry";

    // An entry that has left without being removed from the index is not found either.
    held.erase(3);
    EXPECT_EQ(index.find("/c", sourceOf), std::nullopt);
}

} // namespace
} // namespace vxn
