#include "resizer/core/partsplitter.h"

#include "resizer/core/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace resizer {

namespace {

// copy_file_range errors that mean "not between these files", not an I/O failure; read/write can
// still do the copy (and reports the real error if there is one).
bool KernelCopyUnsupported(int error) {
    switch (error) {
    case ENOSYS:
    case EXDEV:
    case EINVAL:
    case EOPNOTSUPP:
    case EBADF:
    case EPERM:
    case ETXTBSY:
        return true;
    default:
        return false;
    }
}

// pwrite until all of `size` is written; false with errno set on failure.
bool WriteAll(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

} // namespace

PartSplitter::PartSplitter(SplitOptions options) : m_options(std::move(options)) {
    m_options.chunkBytes = std::max<std::size_t>(m_options.chunkBytes, 1);
}

std::string PartSplitter::partFileName(const std::string& sourcePath, int number) {
    return sourcePath + ".block" + std::to_string(number);
}

PartSplitter::CopyEnd PartSplitter::copyPartBytes(int in, int out, std::int64_t offset, std::int64_t size,
                                                  const std::atomic<bool>& stop, std::int64_t& written,
                                                  int& error) const {
    off_t inPos = static_cast<off_t>(offset);
    off_t outPos = 0;
    bool inKernel = m_options.inKernelCopy;
    std::unique_ptr<char[]> buffer; // only when read/write is needed

    while (written < size) {
        if (stop.load(std::memory_order_relaxed))
            return CopyEnd::Stopped;
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(size - written, std::int64_t(m_options.chunkBytes)));
        ssize_t n = 0;
        if (inKernel) {
            n = ::copy_file_range(in, &inPos, out, &outPos, want, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // 0 is the end of the source, except on file systems whose files report no size (proc,
            // sys) where the kernel copies nothing; read/write tells the two apart.
            if ((n < 0 && KernelCopyUnsupported(errno)) || n == 0) {
                inKernel = false;
                continue;
            }
        } else {
            if (!buffer) {
                buffer = std::make_unique<char[]>(m_options.chunkBytes);
                ::posix_fadvise(in, inPos, 0, POSIX_FADV_SEQUENTIAL);
            }
            n = ::pread(in, buffer.get(), want, inPos);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                if (!WriteAll(out, buffer.get(), static_cast<std::size_t>(n), outPos)) {
                    error = errno;
                    return CopyEnd::Failed;
                }
                inPos += n;
                outPos += n;
            }
        }
        if (n < 0) {
            error = errno;
            return CopyEnd::Failed;
        }
        if (n == 0)
            return CopyEnd::Complete; // the source ends inside this part
        written += n;
        if (m_options.afterChunk)
            m_options.afterChunk(stop);
    }
    return CopyEnd::Complete;
}

SplitResult PartSplitter::splitFile(const std::string& sourcePath, const std::vector<FilePart>& parts,
                                    const Progress& progress, const std::atomic<bool>& stop) const {
    SplitResult result;
    const UniqueFd source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.isOpen()) {
        result.status = SplitResult::Status::Failed;
        result.error = errno;
        return result;
    }

    const int count = static_cast<int>(parts.size());
    for (int i = 1; i <= count; ++i) {
        const FilePart& part = parts[static_cast<std::size_t>(i - 1)];
        if (progress)
            progress(i, count);
        const std::string target = partFileName(sourcePath, i);
        UniqueFd output(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!output.isOpen()) {
            result.status = SplitResult::Status::Failed;
            result.part = i;
            result.error = errno;
            return result;
        }

        std::int64_t written = 0;
        int error = 0;
        CopyEnd end =
            copyPartBytes(source.get(), output.get(), part.start - 1, part.size, stop, written, error);
        if (end == CopyEnd::Complete && !output.close()) {
            end = CopyEnd::Failed;
            error = errno;
        }
        if (end != CopyEnd::Complete) {
            // A part file that lacks bytes of its range must not pass for a finished one.
            output.close();
            ::unlink(target.c_str());
            result.status =
                end == CopyEnd::Stopped ? SplitResult::Status::Stopped : SplitResult::Status::Failed;
            result.part = i;
            result.error = error;
            return result;
        }
        result.written.push_back(written);
    }
    return result;
}

} // namespace resizer
