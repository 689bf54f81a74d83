/*
 * Walks a folder tree depth first, one item per next() call, over a stack of levels. examine()
 * looks at a path, following it only for the root, and pushes a level for each folder. next()
 * lists the deepest level on its first visit, hands out its names one by one, then hands out its
 * FolderEnd and pops it. skip() works only straight after a Folder item, before that folder is
 * listed.
 */
#include "engine/copy/treewalk.h"

#include "engine/io/paths.h"
#include "engine/io/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <utility>

namespace vxn {
namespace {

TreeWalk::Kind KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return TreeWalk::Kind::Folder;
    if (S_ISREG(mode))
        return TreeWalk::Kind::File;
    if (S_ISLNK(mode))
        return TreeWalk::Kind::Link;
    return TreeWalk::Kind::Special;
}

// The names in the folder at `path` (without "." and ".."), in byte order; the errno on failure.
int ReadNames(const std::string& path, bool follow, std::vector<std::string>& names) {
    // O_NOFOLLOW: a folder replaced by a link after it was examined is not followed either.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (!fd)
        return errno;
    DIR* folder = ::fdopendir(fd.get());
    if (!folder)
        return errno;
    // fdopendir succeeded, so the DIR now owns the descriptor and closedir closes it; keeping it
    // in `fd` would close it twice.
    fd.release();
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0) {
        // A listing that failed partway keeps no names, so the folder hands out no contents after
        // its Unreadable item.
        names.clear();
        return error;
    }
    std::sort(names.begin(), names.end());
    return 0;
}

} // namespace

TreeWalk::TreeWalk(std::string root) : m_root(std::move(root)) {
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
}

TreeWalk::Item TreeWalk::examine(std::string path, std::string relative, bool follow) {
    Item item;
    item.path = std::move(path);
    item.relative = std::move(relative);
    if ((follow ? ::stat(item.path.c_str(), &item.info) : ::lstat(item.path.c_str(), &item.info)) != 0) {
        item.kind = Kind::Gone;
        item.error = errno;
        return item;
    }
    item.kind = KindOf(item.info.st_mode);
    if (item.kind == Kind::Folder)
        m_levels.push_back({item.path, item.relative, item.info, {}, 0, false, follow});
    return item;
}

void TreeWalk::skip() {
    // A listed level is left as it is, so skip() after any later item does nothing.
    if (!m_levels.empty() && !m_levels.back().listed)
        m_levels.pop_back();
}

std::optional<TreeWalk::Item> TreeWalk::list(Level& level) {
    // Set before reading, so a failed listing is not retried: its names stay empty, and the next
    // call hands out the FolderEnd.
    level.listed = true;
    const int error = ReadNames(level.path, level.follow, level.names);
    if (error == 0)
        return std::nullopt;
    Item item;
    item.kind = Kind::Unreadable;
    item.path = level.path;
    item.relative = level.relative;
    item.info = level.info;
    item.error = error;
    return item;
}

std::optional<TreeWalk::Item> TreeWalk::next() {
    if (!m_started) {
        m_started = true;
        return examine(m_root, FileNameOf(m_root), true);
    }
    if (m_levels.empty())
        return std::nullopt;
    Level& level = m_levels.back();
    if (!level.listed)
        if (std::optional<Item> unreadable = list(level))
            return unreadable;
    if (level.at < level.names.size()) {
        std::string name = std::move(level.names[level.at++]);
        std::string path = WithTrailingSlash(level.path) + name;
        std::string relative = level.relative + "/" + name;
        // `level` may move when examine enters a folder: nothing of it is used after.
        return examine(std::move(path), std::move(relative), false);
    }
    Item end;
    end.kind = Kind::FolderEnd;
    // Moving out of `level` is harmless: it is popped two lines later.
    end.path = std::move(level.path);
    end.relative = std::move(level.relative);
    end.info = level.info;
    m_levels.pop_back();
    return end;
}

} // namespace vxn
