#pragma once

#include <string>

namespace vxn {

/// The text after the last '/', the whole path when it has none, "" when it ends with '/'.
std::string FileNameOf(const std::string& path);

/// The path unchanged when it ends with '/' (or '\\'), else the path followed by '/'. "" gives "/".
std::string AddTrailingBackslash(const std::string& path);

/// Creates every missing folder level of `path` (levels end at '/'); errors (no right to create it, a
/// file in the way) are ignored, so a folder that cannot be made shows up later when a file is created
/// in it.
void CreateTargetFolders(const std::string& path);

/// The folder that holds `path`: the text before its last '/', "/" for a path in the root, "." for
/// a bare name.
std::string FolderOf(const std::string& path);

/// The name of the partial file that a copy to `target` writes into.
std::string PartialPathOf(const std::string& target);

} // namespace vxn
