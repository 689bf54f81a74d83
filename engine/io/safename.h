#pragma once

#include <string>

namespace vxn {

/// The characters of `name` that FAT, exFAT and NTFS (in Windows mode) do not allow in a name, each
/// once, in the order met: \ : * ? " < > | and control characters (shown as \ooo). Empty when none.
std::string RefusedCharactersIn(const std::string& name);

/// `name` with every such character replaced by a visible substitute that those drives take: the
/// full-width form of the character (？ for ?, ： for :), U+FFFD for a control character.
std::string SafeNameOf(const std::string& name);

/// True when the file system of `folder` refuses those characters: a probe (a file made and removed
/// at once).
bool FolderRefusesCharacters(const std::string& folder);

/// True when a failed creation of `path` with `error` says that its file system refuses the name:
/// EINVAL or EILSEQ, or ENOENT (exfat-fuse's answer) although the folder is there.
bool NameRefused(const std::string& path, int error);

} // namespace vxn
