/*
 * Checks a walk over a folder tree that hands out one item per call to next() until it returns
 * nothing. Each item has a kind, a path, stat info, an errno and a relative name that starts at
 * the root's own last component. The tests build small trees in a temporary folder and compare the
 * sequence of kinds and relative names. Some remove a folder or a name between calls to next(), to
 * see how the walk reports what vanished. One lowers the open-file limit to show that depth costs
 * no descriptors.
 */
#include "engine/copy/treewalk.h"
#include "tests/support/tempdir.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vxn {
namespace {

using Kind = TreeWalk::Kind;

// The part of an item the order tests compare; the defaulted == lets EXPECT_EQ compare whole
// vectors of them.
struct Seen {
    Kind kind;
    std::string relative;
    bool operator==(const Seen&) const = default;
};

// Prints the kind as its number, so a failing comparison shows each item readably.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << static_cast<int>(seen.kind) << ":" << seen.relative;
}

// Drains the walk, keeping kind and relative name in the order next() hands them out.
std::vector<Seen> WalkAll(const std::string& root) {
    std::vector<Seen> seen;
    TreeWalk walk(root);
    while (const auto item = walk.next())
        seen.push_back({item->kind, item->relative});
    return seen;
}

TEST(TreeWalk, HandsOutATreeDepthFirstInByteOrderWithoutFollowingLinks) {
    test::TempDir dir;
    const std::string root = dir.file("photos");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/b").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/b/empty").c_str(), 0700), 0);
    dir.write("photos/b/x.jpg", "x");
    dir.write("photos/a.txt", "a");
    dir.write("photos/caf\xE9", "latin-1 name"); // not UTF-8: names are bytes
    ASSERT_EQ(::symlink("b", (root + "/link-to-b").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (root + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0644), 0);

    // Each folder's Folder item comes before its contents and its FolderEnd after them. Within a
    // folder, names go by byte value, so caf\xE9 (byte 0xE9) follows b, and dangling precedes
    // link-to-b. Both links are Link items and are never entered, whether their target exists or
    // not; the FIFO is Special.
    const std::vector<Seen> expected = {
        {Kind::Folder, "photos"},
        {Kind::File, "photos/a.txt"},
        {Kind::Folder, "photos/b"},
        {Kind::Folder, "photos/b/empty"},
        {Kind::FolderEnd, "photos/b/empty"},
        {Kind::File, "photos/b/x.jpg"},
        {Kind::FolderEnd, "photos/b"},
        {Kind::File, "photos/caf\xE9"},
        {Kind::Link, "photos/dangling"},
        {Kind::Link, "photos/link-to-b"},
        {Kind::Special, "photos/pipe"},
        {Kind::FolderEnd, "photos"},
    };
    EXPECT_EQ(WalkAll(root), expected);
    EXPECT_EQ(WalkAll(root + "/"), expected) << "a trailing slash names the same folder";
}

TEST(TreeWalk, AFolderEndCarriesTheFoldersOwnModeAndTimes) {
    test::TempDir dir;
    const std::string root = dir.file("r");
    ASSERT_EQ(::mkdir(root.c_str(), 0750), 0);
    dir.write("r/f", "f");
    // Set after r/f is written, since adding a file to a folder moves the folder's times.
    const struct timespec times[2] = {{1000, 0}, {123456, 789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, root.c_str(), times, 0), 0);
    TreeWalk walk(root);
    std::optional<TreeWalk::Item> item;
    // Skips to the first FolderEnd; the only folder is the root, so this is its end and the walk
    // is over.
    while ((item = walk.next()) && item->kind != Kind::FolderEnd) {
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path, root);
    EXPECT_EQ(item->info.st_mode & 07777, 0750u);
    EXPECT_EQ(item->info.st_mtim.tv_sec, 123456);
    EXPECT_EQ(item->info.st_mtim.tv_nsec, 789);
    EXPECT_FALSE(walk.next());
}

TEST(TreeWalk, AFolderThatVanishesBeforeItIsListedIsUnreadableAndStillEnds) {
    test::TempDir dir;
    const std::string root = dir.file("r");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/gone").c_str(), 0755), 0);
    dir.write("r/z", "z");
    TreeWalk walk(root);
    std::vector<Seen> seen;
    while (const auto item = walk.next()) {
        seen.push_back({item->kind, item->relative});
        if (item->kind == Kind::Folder && item->relative == "r/gone") {
            // The Folder item comes out before the folder is listed, so removing it here makes the
            // listing fail with ENOENT.
            ASSERT_EQ(::rmdir(item->path.c_str()), 0);
        }
        if (item->kind == Kind::Unreadable) {
            EXPECT_EQ(item->error, ENOENT);
        }
    }
    EXPECT_EQ(seen, (std::vector<Seen>{{Kind::Folder, "r"},
                                       {Kind::Folder, "r/gone"},
                                       {Kind::Unreadable, "r/gone"},
                                       {Kind::FolderEnd, "r/gone"},
                                       {Kind::File, "r/z"},
                                       {Kind::FolderEnd, "r"}}));
}

TEST(TreeWalk, ANameRemovedAfterItsFolderWasListedIsGone) {
    test::TempDir dir;
    const std::string root = dir.file("r");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    dir.write("r/a", "a");
    dir.write("r/b", "b");
    TreeWalk walk(root);
    ASSERT_EQ(walk.next()->kind, Kind::Folder);
    ASSERT_EQ(walk.next()->relative, "r/a"); // the folder is listed now
    // b was in the listing but is looked at only when its turn comes, so it is reported Gone.
    ASSERT_EQ(::unlink((root + "/b").c_str()), 0);
    const auto gone = walk.next();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->kind, Kind::Gone);
    EXPECT_EQ(gone->relative, "r/b");
    EXPECT_EQ(gone->error, ENOENT);
    EXPECT_EQ(walk.next()->kind, Kind::FolderEnd);
}

TEST(TreeWalk, ARootThatIsNoFolderIsItsOnlyItem) {
    test::TempDir dir;
    dir.write("file", "x");
    EXPECT_EQ(WalkAll(dir.file("file")), (std::vector<Seen>{{Kind::File, "file"}}));
    // A missing root is also a single item, Gone, named by its last component.
    EXPECT_EQ(WalkAll(dir.file("missing")), (std::vector<Seen>{{Kind::Gone, "missing"}}));
}

// No folder stays open while the walk goes down: a tree deeper than the process may open files is
// walked whole.
TEST(TreeWalk, DepthCostsNoOpenFolders) {
    test::TempDir dir;
    constexpr int kDepth = 600;
    std::string path = dir.file("d");
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    for (int i = 1; i < kDepth; ++i) {
        path += "/d";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit low = old;
    // Only the soft limit drops, to 64, far below the 600 levels, so a walk keeping one descriptor
    // open per level would run out; the hard limit stays, so the old limit can be restored.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    TreeWalk walk(dir.file("d"));
    int folders = 0, ends = 0, other = 0;
    std::size_t deepest = 0;
    while (const auto item = walk.next()) {
        folders += item->kind == Kind::Folder;
        ends += item->kind == Kind::FolderEnd;
        other += item->kind != Kind::Folder && item->kind != Kind::FolderEnd;
        // At the deepest folder depth() reaches kDepth, so the root counts as one level.
        deepest = std::max(deepest, walk.depth());
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(folders, kDepth);
    EXPECT_EQ(ends, kDepth);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(deepest, std::size_t(kDepth));
}

} // namespace
} // namespace vxn
