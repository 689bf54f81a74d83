#include "engine/io/paths.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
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

std::string AbsolutePathOf(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? path : (here / path).string();
}

std::string WithTrailingSlash(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        return path;
    return path + '/';
}

void CreateTargetFolders(const std::string& path) {
    // Levels end at a '/': a last name that ends with '\\' instead is no folder to make.
    const std::string full = WithTrailingSlash(path);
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

void CreatePrivateFolders(const std::string& folder) {
    std::filesystem::path level;
    for (const auto& name : std::filesystem::path(folder)) {
        level /= name;
        ::mkdir(level.c_str(), 0700); // an existing level refuses, which is fine
    }
}

std::string PrivateProgramFolder(const char* variable, const char* underHome) {
    std::string base;
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/" + underHome;
    else
        base = ".";
    // The base itself (~/.local/share, ~/.local/state) may not exist on a fresh account.
    const std::string folder = base + "/VxN";
    CreatePrivateFolders(folder);
    return folder;
}

} // namespace vxn
