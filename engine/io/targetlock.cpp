#include "engine/io/targetlock.h"

#include "engine/io/paths.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vxn {
namespace {

// FNV-1a: stable across builds and programs, so vxn and vxn-copy pick the same byte for a name.
std::uint64_t HashName(const std::string& name) {
    std::uint64_t h = 1469598103934665603ULL;
    for (const unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// A folder that is ours alone: a symlink or someone else's folder planted in /tmp is refused.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0022) == 0;
}

} // namespace

std::string TargetLockFolder() {
    std::string base;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        base = std::string(runtime) + "/vxn-locks";
    else
        base = "/tmp/vxn-locks-" + std::to_string(::geteuid());
    ::mkdir(base.c_str(), 0700);
    return IsPrivateFolder(base) ? base : std::string();
}

TargetLock::Result TargetLock::tryLock(const std::string& target) {
    release();
    const std::string folder = FolderOf(target);
    const std::string name = FileNameOf(target);
    struct stat st {};
    static const std::string lockFolder = TargetLockFolder();
    if (lockFolder.empty() || ::stat(folder.c_str(), &st) != 0)
        return Result::Unlocked;
    const std::string lockFile =
        lockFolder + "/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".lock";
    UniqueFd fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return Result::Unlocked;
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    // One byte per name; the offset stays below 2^62 so that it is a valid positive off_t.
    request.l_start = static_cast<off_t>(HashName(name) >> 2);
    request.l_len = 1;
    if (::fcntl(fd.get(), F_OFD_SETLK, &request) != 0)
        return errno == EAGAIN || errno == EACCES ? Result::InUse : Result::Unlocked;
    m_fd = std::move(fd);
    return Result::Held;
}

} // namespace vxn
