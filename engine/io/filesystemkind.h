#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxn {

/// True when the file system of the open file or folder `fd` may treat names that differ only in
/// letter case as one name: FAT, exFAT, NTFS, HFS+, SMB shares, ISO 9660, FUSE mounts (which may be
/// any of these), and ext4 or f2fs folders with case folding on. Unknown cases count as folding: a
/// claim that covers too much only makes two copies wait for each other, one that covers too little
/// lets them write one file.
bool FolderFoldsCase(int fd);

/// True when syncfs on the file system of `fd` brings every file's data to the medium: the kernel's
/// own disk file systems (and tmpfs, which has no medium). Not on FUSE mounts (ntfs-3g, exfat-fuse,
/// sshfs), whose servers keep data that syncfs never asks for, nor on network file systems: there
/// each file needs its own fsync.
bool SyncfsReachesMedium(int fd);

/// True for the types of network file systems, as /proc/self/mountinfo names them: cifs, smb3,
/// nfs, nfs4, 9p, ceph, afs, davfs and FUSE ones such as fuse.sshfs, fuse.rclone, fuse.gvfsd-fuse.
/// A read error there is usually a lost connection, not a bad sector.
bool IsNetworkMountType(std::string_view type);

/// The type of the mount that holds the file system `device` (st_dev), from /proc/self/mountinfo;
/// empty when it cannot be told. Remembered per device.
std::string MountTypeOf(std::uint64_t device);

/// The mount that holds the absolute `path`: the mount point that is its longest leading part, and
/// that mount's type. From /proc/self/mountinfo alone, so it answers for a share that no longer
/// answers a stat, and for one whose mount went away with its connection (sshfs does that).
struct PathMount {
    std::string point;
    std::string type;
};
PathMount MountOfPath(const std::string& path);

/// True when `path` is `folder` or lies below it ("/a/b" is below "/a", "/ab" is not).
bool PathIsUnder(const std::string& path, const std::string& folder);

} // namespace vxn
