#include "engine/io/filesystemkind.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <linux/fs.h>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// The network file system types, by the name the kernel gives them; FUSE ones as "fuse." + the
// server's name.
constexpr std::array<std::string_view, 22> kNetworkTypes{
    "cifs",           "smb3",
    "smbfs",          "nfs",
    "nfs4",           "9p",
    "ceph",           "afs",
    "ncpfs",          "coda",
    "davfs",          "glusterfs",
    "lustre",         "fuse.sshfs",
    "fuse.rclone",    "fuse.gvfsd-fuse",
    "fuse.davfs2",    "fuse.s3fs",
    "fuse.glusterfs", "fuse.cephfs",
    "fuse.curlftpfs", "fuse.smbnetfs",
};

} // namespace

bool IsNetworkMountType(std::string_view type) {
    return std::find(kNetworkTypes.begin(), kNetworkTypes.end(), type) != kNetworkTypes.end();
}

namespace {

// Mount points in mountinfo write space, tab, newline and backslash as octal escapes ("\\040").
std::string UnescapeMountPoint(const std::string& text) {
    const auto octal = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One line of /proc/self/mountinfo: "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [TAGS...] - TYPE
// SOURCE OPTIONS".
struct MountLine {
    std::string numbers; // MAJOR:MINOR
    std::string point;
    std::string type;
};

// Calls `visit` with each mount, in the table's order (later ones lie on top); it returns false to
// stop.
template <typename Visit> void ForEachMount(Visit visit) {
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream words(line);
        std::string id, parent, root, word;
        MountLine mount;
        if (!(words >> id >> parent >> mount.numbers >> root >> mount.point))
            continue;
        while (words >> word && word != "-") {
        }
        words >> mount.type;
        mount.point = UnescapeMountPoint(mount.point);
        if (!visit(mount))
            return;
    }
}

} // namespace

std::string MountTypeOf(std::uint64_t device) {
    static std::mutex mutex;
    static std::map<std::uint64_t, std::string> known;
    std::lock_guard guard(mutex);
    if (const auto found = known.find(device); found != known.end())
        return found->second;
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string type;
    ForEachMount([&](const MountLine& mount) {
        if (mount.numbers != wanted)
            return true;
        type = mount.type;
        return false;
    });
    known.emplace(device, type);
    return type;
}

bool PathIsUnder(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

PathMount MountOfPath(const std::string& path) {
    PathMount found;
    ForEachMount([&](const MountLine& mount) {
        // The longest mount point wins; of two at one point, the later one is the one on top.
        if (PathIsUnder(path, mount.point) && mount.point.size() >= found.point.size())
            found = {mount.point, mount.type};
        return true;
    });
    return found;
}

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
