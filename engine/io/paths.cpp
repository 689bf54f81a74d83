#include "engine/io/paths.h"

#include <cerrno>
#include <sys/stat.h>

namespace vxn {

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string AddTrailingBackslash(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        return path;
    return path + '/';
}

void CreateTargetFolders(const std::string& path) {
    const std::string full = AddTrailingBackslash(path);
    std::string prefix;
    for (const char c : full) {
        if (c == '/' && !prefix.empty())
            ::mkdir(prefix.c_str(), 0777); // the umask decides the final mode, as for any new folder
        prefix += c;
    }
}

std::string PartialPathOf(const std::string& target) {
    return target + ".vx";
}

} // namespace vxn
