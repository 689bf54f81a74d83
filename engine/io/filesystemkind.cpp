#include "engine/io/filesystemkind.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

namespace vxn {
namespace {

// Magic numbers of statfs' f_type (linux/magic.h, and the SMB ones from the cifs module).
constexpr std::array<std::uint64_t, 9> kFoldingFileSystems{
    0x4d44,     // FAT (msdos, vfat)
    0x2011BAB0, // exFAT
    0x5346544e, // NTFS (ntfs3 and the old driver)
    0x65735546, // FUSE: exfat-fuse, ntfs-3g with windows_names, sshfs to a Windows server
    0x482b,     // HFS+
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2/3
    0x517B,     // SMB1
    0x9660,     // ISO 9660 (Joliet names)
};

// File systems on a block device of the kernel's own: syncfs writes their files and then flushes the
// device. (fuseblk mounts have a device too, but their server writes to it only when asked.)
constexpr std::array<std::uint64_t, 16> kSyncfsFileSystems{
    0xEF53,     // ext2, ext3, ext4
    0x58465342, // XFS
    0x9123683E, // Btrfs
    0xF2F52010, // F2FS
    0xCA451A4E, // bcachefs
    0x3153464A, // JFS
    0x52654973, // ReiserFS
    0x3434,     // NILFS
    0x4d44,     // FAT
    0x2011BAB0, // exFAT
    0x5346544e, // NTFS (ntfs3)
    0x482b,     // HFS+
    0x15013346, // UDF
    0x794c7630, // overlayfs: syncs its upper file system
    0x01021994, // tmpfs: nothing to reach
    0x858458f6, // ramfs
};

template <std::size_t N> bool IsOneOf(int fd, const std::array<std::uint64_t, N>& kinds, bool unknown) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return unknown;
    const auto type = static_cast<std::uint64_t>(static_cast<std::uint32_t>(fs.f_type));
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

} // namespace

bool FolderFoldsCase(int fd) {
    if (IsOneOf(fd, kFoldingFileSystems, true))
        return true;
    // ext4 and f2fs fold case per folder (chattr +F).
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
}

bool SyncfsReachesMedium(int fd) {
    return IsOneOf(fd, kSyncfsFileSystems, false);
}

} // namespace vxn
