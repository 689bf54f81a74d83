#pragma once

#include <string>

namespace vxn {

/// The text after the last '/', the whole path when it has none, "" when it ends with '/'.
std::string FileNameOf(const std::string& path);

/// The path unchanged when it ends with '/' (or '\\'), else the path followed by '/'. "" gives "/".
std::string WithTrailingSlash(const std::string& path);

/// Creates every missing folder level of `path` (levels end at '/'); errors (no right to create it, a
/// file in the way) are ignored, so a folder that cannot be made shows up later when a file is created
/// in it.
void CreateTargetFolders(const std::string& path);

/// The folder that holds `path`: the text before its last '/', "/" for a path in the root, "." for
/// a bare name.
std::string FolderOf(const std::string& path);

/// `path` as it is when it starts with '/', else after the current folder.
std::string AbsolutePathOf(const std::string& path);

/// The program's own folder under an XDG base directory: $`variable`/VxN when the variable holds an
/// absolute path, else $HOME/`underHome`/VxN (relative values are ignored, as the base-directory rule
/// says). Every level that is missing is made private to the user (0700).
std::string PrivateProgramFolder(const char* variable, const char* underHome);

/// Creates every missing level of `folder` with mode 0700 (std::filesystem::create_directories would
/// leave new levels to the umask); errors are ignored.
void CreatePrivateFolders(const std::string& folder);

/// The name of the partial file that a copy to `target` writes into.
std::string PartialPathOf(const std::string& target);

} // namespace vxn
