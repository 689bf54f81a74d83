#include "engine/io/targetlock.h"

#include "engine/io/filesystemkind.h"
#include "engine/io/namefold.h"
#include "engine/io/paths.h"
#include "engine/io/uniquefd.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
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

bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() > end.size() && std::string_view(s).substr(s.size() - end.size()) == end;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Everyone who may write into the folder may claim names in it: a shared folder gets a claim file
// its group (or everyone) can lock.
mode_t ClaimFileMode(const std::string& folder) {
    struct stat st {};
    mode_t mode = 0600;
    if (::stat(folder.c_str(), &st) == 0) {
        if (st.st_mode & S_IWGRP)
            mode |= 0060;
        if (st.st_mode & S_IWOTH)
            mode |= 0006;
    }
    return mode;
}

// Opens the claim file, making it when missing. -1 with errno set when neither works.
int OpenClaimFile(const std::string& path, const std::string& folder) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Mostly there: the claims of a batch's waiting files keep it.
        const int opened = ::open(path.c_str(), kFlags);
        if (opened >= 0 || errno != ENOENT)
            return opened;
        const int made = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
        if (made >= 0) {
            ::fchmod(made, ClaimFileMode(folder)); // past the umask; 0600 still works without it
            return made;
        }
        if (errno != EEXIST)
            return -1;
        // Made by another claim between the two opens: open that one.
    }
    errno = EAGAIN;
    return -1;
}

// True when the lock that keeps `request` from being taken covers the whole file: a claim that is
// removing the file, which takes a moment, not a copy.
bool BlockedByRemoval(int fd, struct flock request) {
    return ::fcntl(fd, F_OFD_GETLK, &request) == 0 && request.l_type != F_UNLCK && request.l_start == 0 &&
           request.l_len == 0;
}

// The claims this process holds, by claim file. All of them in one file share one open description
// of it, so that a claim after the first in a folder costs one lock and its release one unlock, with
// no open, look or close; claims of this process on one byte are told apart here, since locks of
// one description never conflict. While a claim is held in a file, no claim of another process can
// remove it (that takes a lock on the whole file), so a further claim in it needs no check that it
// still has its name, and only the last release tries to remove it.
struct HeldClaims {
    struct File {
        UniqueFd fd;
        dev_t device = 0;
        std::unordered_set<off_t> bytes;
    };
    std::mutex mutex;
    std::unordered_map<std::string, File> files;
};
HeldClaims& Held() {
    static HeldClaims held;
    return held;
}

// The byte that stands for `target` in its folder's claim file; the offset stays below 2^62 so that
// it is a valid positive off_t.
off_t ClaimByte(const std::string& target, const std::string& folder, dev_t device) {
    const bool folds = TargetFolderFoldsCase(folder, std::uint64_t(device));
    return static_cast<off_t>(HashName(ClaimNameOf(FileNameOf(target), folds)) >> 2);
}

// A lock of `length` bytes from `start`; a length of 0 runs to the end of the file (the whole file
// from 0).
struct flock RangeLock(short type, off_t start, off_t length) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    return request;
}

// The whole file can be locked only when no claim is in it: then it goes. A claim that opens it
// meanwhile sees the whole-file lock and tries again.
void RemoveIfUnclaimed(int fd, const std::string& path) {
    struct flock whole = RangeLock(F_WRLCK, 0, 0);
    struct stat opened {};
    struct stat named {};
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(named, opened) && named.st_size == 0)
        ::unlink(path.c_str());
}

} // namespace

std::string ClaimNameOf(const std::string& name, bool foldCase) {
    std::string claim = foldCase ? FoldCase(name) : name;
    for (;;) {
        if (EndsWith(claim, ".vx"))
            claim.resize(claim.size() - 3);
        else if (EndsWith(claim, ".vxmap"))
            claim.resize(claim.size() - 6);
        else
            return claim;
    }
}

bool TargetFolderFoldsCase(const std::string& folder, std::uint64_t device) {
    // One look per folder: a batch asks for every file of the same folder.
    static std::mutex mutex;
    static std::string lastFolder;
    static std::uint64_t lastDevice = 0;
    static bool lastFolds = true;
    std::lock_guard guard(mutex);
    if (folder == lastFolder && device == lastDevice)
        return lastFolds;
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return true;
    lastFolds = FolderFoldsCase(fd.get());
    lastFolder = folder;
    lastDevice = device;
    return lastFolds;
}

TargetLock::Result TargetLock::tryLock(const std::string& target) {
    release();
    const std::string folder = FolderOf(target);
    const std::string path = WithTrailingSlash(folder) + kClaimFileName;
    std::lock_guard guard(Held().mutex);
    const auto hold = [&](HeldClaims::File& file, off_t byte) {
        file.bytes.insert(byte);
        m_path = path;
        m_byte = byte;
        m_device = std::uint64_t(file.device);
        return Result::Held;
    };
    if (const auto held = Held().files.find(path); held != Held().files.end()) {
        HeldClaims::File& file = held->second;
        const off_t byte = ClaimByte(target, folder, file.device);
        if (file.bytes.count(byte) != 0)
            return Result::InUse; // a copy of this process holds it
        struct flock request = RangeLock(F_WRLCK, byte, 1);
        if (::fcntl(file.fd.get(), F_OFD_SETLK, &request) != 0) {
            if (errno != EAGAIN && errno != EACCES) {
                m_error = errno;
                return Result::Failed;
            }
            return Result::InUse;
        }
        return hold(file, byte);
    }
    // A few rounds: the file may be removed by the last claim that used it while this one opens it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        UniqueFd fd(OpenClaimFile(path, folder));
        struct stat opened {};
        if (!fd || ::fstat(fd.get(), &opened) != 0) {
            m_error = errno;
            return Result::Failed;
        }
        if (!S_ISREG(opened.st_mode)) {
            m_error = EEXIST; // something else of that name: no claim can be kept in it
            return Result::Failed;
        }
        const off_t byte = ClaimByte(target, folder, opened.st_dev);
        struct flock request = RangeLock(F_WRLCK, byte, 1);
        if (::fcntl(fd.get(), F_OFD_SETLK, &request) != 0) {
            if (errno != EAGAIN && errno != EACCES) {
                m_error = errno;
                return Result::Failed;
            }
            if (!BlockedByRemoval(fd.get(), request))
                return Result::InUse;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // The claim counts only in the file that still has the name.
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !SameFile(named, opened))
            continue;
        HeldClaims::File& file = Held().files[path];
        file.fd = std::move(fd);
        file.device = opened.st_dev;
        return hold(file, byte);
    }
    return Result::InUse;
}

void TargetLock::release() {
    if (m_path.empty())
        return;
    std::lock_guard guard(Held().mutex);
    const std::string path = std::exchange(m_path, {});
    const auto held = Held().files.find(path);
    if (held == Held().files.end())
        return;
    HeldClaims::File& file = held->second;
    struct flock unlock = RangeLock(F_UNLCK, m_byte, 1);
    (void)::fcntl(file.fd.get(), F_OFD_SETLK, &unlock); // closing the file drops it as well
    file.bytes.erase(m_byte);
    if (!file.bytes.empty())
        return;
    RemoveIfUnclaimed(file.fd.get(), path);
    Held().files.erase(held);
}

void RemoveUnusedClaimFile(const std::string& folder) {
    const std::string path = WithTrailingSlash(folder) + kClaimFileName;
    std::lock_guard guard(Held().mutex);
    if (Held().files.count(path) != 0)
        return; // this process's claims use it
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd)
        RemoveIfUnclaimed(fd.get(), path);
}

} // namespace vxn
