/*
 * Lists each target folder at most once and keeps the names in it that end in ".vxmap" in any
 * letter case, folded by FoldCase; mayExist then answers from that cached listing, and answers
 * true for any folder that could not be listed.
 */
#include "engine/copy/listedmaps.h"

#include "engine/io/namefold.h"
#include "engine/io/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <strings.h>
#include <unistd.h>

namespace vxn {
namespace {

constexpr std::string_view kMapEnding = ".vxmap";

std::optional<std::unordered_set<std::string>> MapNamesIn(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success fdopendir owns fd and closedir later closes it, so fd is closed by hand only when
    // fdopendir fails.
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    std::unordered_set<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        // Letter case is folded for the drives that ignore it; "x.VXMAP" is only a look too many.
        if (name.size() >= kMapEnding.size() && ::strncasecmp(name.data() + name.size() - kMapEnding.size(),
                                                              kMapEnding.data(), kMapEnding.size()) == 0)
            names.insert(FoldCase(std::string(name)));
    }
    ::closedir(listing);
    return names;
}

} // namespace

bool ListedMaps::mayExist(const std::string& mapPath) {
    const std::string folder = FolderOf(mapPath);
    auto listed = m_folders.find(folder);
    if (listed == m_folders.end())
        listed = m_folders.emplace(folder, MapNamesIn(folder)).first;
    return !listed->second || listed->second->count(FoldCase(FileNameOf(mapPath))) != 0;
}

} // namespace vxn
