#include "engine/copy/verifycopy.h"

#include "engine/io/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace vxn {
namespace {

// Small enough to stay in the CPU cache between the two reads and the comparison; a MiB cost more in
// page faults and cache misses than the reads themselves.
constexpr std::int64_t kChunk = 256 << 10;
// Direct I/O wants buffer, offset and length aligned to the device's logical block; 4096 covers
// every block size in use.
constexpr std::int64_t kDirectAlign = 4096;

// Reads up to `count` bytes at `offset`, fewer only at the end of the file. The bytes read, or
// -errno.
std::int64_t ReadFully(int fd, char* buffer, std::int64_t count, std::int64_t offset) {
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, static_cast<std::size_t>(count - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -errno;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

/// Fills a buffer with up to `count` bytes of the copy at `offset`; same contract as ReadFully.
using CopyReader = std::function<std::int64_t(char* buffer, std::int64_t count, std::int64_t offset)>;

// The stretches of [begin, end) that are not in `skip` (sorted by offset).
template <typename Visit>
bool ForEachKeptStretch(std::int64_t begin, std::int64_t end, const std::vector<ByteRange>& skip,
                        Visit visit) {
    std::int64_t cursor = begin;
    for (const ByteRange& r : skip) {
        if (r.end() <= cursor)
            continue;
        if (r.offset >= end)
            break;
        if (r.offset > cursor && !visit(cursor, std::min(r.offset, end)))
            return false;
        cursor = std::max(cursor, r.end());
        if (cursor >= end)
            return true;
    }
    return cursor >= end || visit(cursor, end);
}

CompareOutcome Differ(std::int64_t at) {
    CompareOutcome o;
    o.result = CompareOutcome::Result::Different;
    o.firstDifference = at;
    return o;
}

CompareOutcome Failed(CompareOutcome::Result result, int error) {
    CompareOutcome o;
    o.result = result;
    o.error = error;
    return o;
}

// The comparison itself. `copyBuffer` holds at least kChunk bytes and suits `readCopy`. The copy is
// read whole, skipped stretches included (they hold zeros); the source only where it was readable.
// [from, to) of a damaged source, sector by sector, against the copy's bytes there (which end at
// `copyEnd`); sectors that cannot be read are left out.
CompareOutcome CompareReadableSectors(int source, char* sourceBytes, const char* copyBytes, std::int64_t from,
                                      std::int64_t to, std::int64_t copyEnd) {
    constexpr std::int64_t kSector = 512;
    for (std::int64_t at = from; at < to; at += kSector) {
        const std::int64_t got = ReadFully(source, sourceBytes + (at - from), std::min(kSector, to - at), at);
        const std::int64_t both = std::min(got, std::max<std::int64_t>(0, copyEnd - at));
        if (both <= 0)
            continue;
        const char* const a = sourceBytes + (at - from);
        const char* const b = copyBytes + (at - from);
        if (std::memcmp(a, b, static_cast<std::size_t>(both)) != 0)
            return Differ(at + (std::mismatch(a, a + both, b).first - a));
    }
    return {};
}

CompareOutcome Compare(int source, const CopyReader& readCopy, char* copyBuffer, std::int64_t offset,
                       std::int64_t length, std::vector<ByteRange> skip, bool sourceDamaged = false) {
    if (length <= 0)
        return {};
    std::erase_if(skip, [](const ByteRange& r) { return r.length <= 0; });
    std::sort(skip.begin(), skip.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });

    std::vector<char> sourceBuffer(static_cast<std::size_t>(std::min(kChunk, length)));
    const std::int64_t end = offset + length;
    for (std::int64_t chunk = offset; chunk < end; chunk += kChunk) {
        const std::int64_t count = std::min(kChunk, end - chunk);
        const std::int64_t copyGot = readCopy(copyBuffer, count, chunk);
        const auto copyBytesAt = [&](std::int64_t at) { return copyBuffer + (at - chunk); };
        if (copyGot < 0)
            return Failed(CompareOutcome::Result::CopyError, static_cast<int>(-copyGot));

        CompareOutcome outcome;
        ForEachKeptStretch(chunk, chunk + count, skip, [&](std::int64_t from, std::int64_t to) {
            char* const sourceBytes = sourceBuffer.data() + (from - chunk);
            const std::int64_t sourceGot = ReadFully(source, sourceBytes, to - from, from);
            if (sourceGot < 0 && sourceDamaged) {
                outcome =
                    CompareReadableSectors(source, sourceBytes, copyBytesAt(from), from, to, chunk + copyGot);
                return outcome.same();
            }
            if (sourceGot < 0) {
                outcome = Failed(CompareOutcome::Result::SourceError, static_cast<int>(-sourceGot));
                return false;
            }
            // Only the bytes both files have are compared here; a copy that ends early is told below.
            const std::int64_t both = std::min(sourceGot, std::max<std::int64_t>(0, chunk + copyGot - from));
            const char* const copyBytes = copyBytesAt(from);
            if (std::memcmp(sourceBytes, copyBytes, static_cast<std::size_t>(both)) != 0) {
                const auto at = std::mismatch(sourceBytes, sourceBytes + both, copyBytes).first;
                outcome = Differ(from + (at - sourceBytes));
                return false;
            }
            // A source that ends inside the stretch: the copy holds bytes the source does not.
            if (sourceGot < to - from && from + sourceGot < chunk + copyGot) {
                outcome = Differ(from + sourceGot);
                return false;
            }
            return true;
        });
        if (outcome.result == CompareOutcome::Result::SourceError)
            return outcome;
        // The first difference is the earlier of a differing byte and the copy's end.
        if (copyGot < count && (outcome.same() || outcome.firstDifference > chunk + copyGot))
            return Differ(chunk + copyGot);
        if (!outcome.same())
            return outcome;
    }
    return {};
}

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Reads the copy bypassing the page cache: through a second descriptor opened with O_DIRECT, or,
// where the file system refuses direct I/O (ramfs, some FUSE file systems), after the copy's cached
// pages were dropped (they are clean: the copy was synced). The copy is reopened through /proc, so a
// write-only descriptor of it can be checked too.
class DiskReader {
  public:
    explicit DiskReader(int copy) : m_self("/proc/self/fd/" + std::to_string(copy)), m_copy(copy) {
        m_direct.reset(::open(m_self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
        if (!m_direct)
            fallBack();
    }

    std::int64_t operator()(char* buffer, std::int64_t count, std::int64_t offset) {
        if (m_direct) {
            const std::int64_t got = readDirect(buffer, count, offset);
            if (got != -EINVAL)
                return got;
            fallBack(); // some file systems take O_DIRECT at the open and refuse it at the read
        }
        return ReadFully(m_buffered ? m_buffered.get() : m_copy, buffer, count, offset);
    }

  private:
    void fallBack() {
        m_direct.reset();
        m_buffered.reset(::open(m_self.c_str(), O_RDONLY | O_CLOEXEC));
        ::posix_fadvise(m_copy, 0, 0, POSIX_FADV_DONTNEED);
    }

    // `offset` is a multiple of kChunk and so aligned; the count is rounded up (the buffer has room).
    std::int64_t readDirect(char* buffer, std::int64_t count, std::int64_t offset) {
        const std::int64_t want = (count + kDirectAlign - 1) / kDirectAlign * kDirectAlign;
        std::int64_t done = 0;
        while (done < want) {
            const ssize_t n =
                ::pread(m_direct.get(), buffer + done, static_cast<std::size_t>(want - done), offset + done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return -errno;
            }
            done += n;
            // The end of the file; a later read from an unaligned place would be refused anyway.
            if (n == 0 || n % kDirectAlign != 0)
                break;
        }
        return std::min(done, count);
    }

    std::string m_self;
    int m_copy;
    UniqueFd m_direct;
    UniqueFd m_buffered; ///< none: /proc is missing, the copy's own descriptor is read
};

} // namespace

CompareOutcome CompareStretch(int source, int copy, std::int64_t offset, std::int64_t length,
                              const std::vector<ByteRange>& skip) {
    std::vector<char> copyBuffer(static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, kChunk)));
    const CopyReader read = [copy](char* buffer, std::int64_t count, std::int64_t at) {
        return ReadFully(copy, buffer, count, at);
    };
    return Compare(source, read, copyBuffer.data(), offset, length, skip);
}

CompareOutcome CheckResumePoint(int source, int partial, std::int64_t resumePoint,
                                const std::vector<ByteRange>& skip, bool sourceDamaged) {
    const std::int64_t from = std::max<std::int64_t>(0, resumePoint - kResumeCheckBytes);
    std::vector<char> copyBuffer(
        static_cast<std::size_t>(std::clamp<std::int64_t>(resumePoint - from, 0, kChunk)));
    const CopyReader read = [partial](char* buffer, std::int64_t count, std::int64_t at) {
        return ReadFully(partial, buffer, count, at);
    };
    return Compare(source, read, copyBuffer.data(), from, resumePoint - from, skip, sourceDamaged);
}

CompareOutcome VerifyFromDisk(int source, int copy, std::int64_t size, const std::vector<ByteRange>& skip) {
    if (size <= 0)
        return {};
    std::unique_ptr<char, FreeDeleter> buffer(
        static_cast<char*>(std::aligned_alloc(kDirectAlign, static_cast<std::size_t>(kChunk))));
    if (!buffer)
        return Failed(CompareOutcome::Result::CopyError, ENOMEM);
    DiskReader reader(copy);
    const CopyReader read = [&reader](char* b, std::int64_t count, std::int64_t at) {
        return reader(b, count, at);
    };
    return Compare(source, read, buffer.get(), 0, size, skip);
}

} // namespace vxn
