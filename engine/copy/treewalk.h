#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vxn {

/// A folder tree, walked depth first without following symbolic links, one item at a time.
///
/// Each folder is read once, when the walk enters it: its names, in byte order, are all it keeps
/// of it. No folder stays open, so the depth of a tree costs only those lists, one per level on
/// the way down, and never a descriptor. Every Folder item is followed, after everything inside it,
/// by its FolderEnd, so that a copy can give a folder its mode and times once its contents are in.
class TreeWalk {
  public:
    enum class Kind {
        Folder,     ///< a folder is entered: its contents follow
        FolderEnd,  ///< everything inside the folder has been handed out
        File,       ///< a regular file
        Link,       ///< a symbolic link (never followed)
        Special,    ///< a FIFO, socket or device node
        Unreadable, ///< the folder just entered could not be listed (`error`): no contents follow
        Gone,       ///< a name listed in its folder was no longer there, or could not be examined
    };
    struct Item {
        Kind kind = Kind::File;
        std::string path;     ///< the item's path: the root's path, "/" and the relative path below it
        std::string relative; ///< below the root's folder: "photos", "photos/2020/a.jpg"
        struct stat info {};  ///< what lstat said (of the folder itself for FolderEnd)
        int error = 0;        ///< Unreadable, Gone: the errno
    };

    /// A walk of the tree at `root` (a folder, or a link to one: the root alone is followed; a root
    /// that is anything else is handed out as the single item it is).
    explicit TreeWalk(std::string root);

    /// The next item, or nothing at the end of the walk.
    std::optional<Item> next();

    /// Leaves the folder just handed out at once: neither its contents nor its FolderEnd follow.
    void skip();

    /// Levels entered and not yet left.
    std::size_t depth() const { return m_levels.size(); }

  private:
    struct Level {
        std::string path;
        std::string relative;
        struct stat info {};
        std::vector<std::string> names;
        std::size_t at = 0;
        bool listed = false;
        bool follow = false; ///< the root, given as a link to a folder
    };
    /// The item for `path`, looked at now (through a link when `follow`); a folder becomes a level
    /// to enter.
    Item examine(std::string path, std::string relative, bool follow);
    /// Reads the names of the deepest level: an error is the level's Unreadable item.
    std::optional<Item> list(Level& level);

    std::string m_root;
    bool m_started = false;
    std::vector<Level> m_levels;
};

} // namespace vxn
