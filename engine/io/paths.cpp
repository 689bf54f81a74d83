#include "engine/io/paths.h"

#include <filesystem>
#include <system_error>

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
    // Levels end at a '/': a last name that ends with '\\' instead is no folder to make.
    const std::string full = AddTrailingBackslash(path);
    const auto slash = full.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    // Mode 0777 less the umask, as for any new folder. Errors are left for the files to meet.
    std::error_code ignored;
    std::filesystem::create_directories(full.substr(0, slash), ignored);
}

std::string PartialPathOf(const std::string& target) {
    return target + ".vx";
}

} // namespace vxn
