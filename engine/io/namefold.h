#pragma once

#include <string>

namespace vxn {

/// `name` with every letter in lower case: ASCII directly, other letters of valid UTF-8 through the
/// C library's Unicode tables. Bytes that are not valid UTF-8 stay as they are.
std::string FoldCase(const std::string& name);

/// The name under which the folder of `path` stores the file that `path` names, where the folder's
/// file system ignores case ("a.txt" for a path ending in "A.TXT"); empty where it does not ignore
/// case, or no such entry is found. Lists the folder: for the rare case of a name met twice.
std::string StoredNameOf(const std::string& path);

} // namespace vxn
