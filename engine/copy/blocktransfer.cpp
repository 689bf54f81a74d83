#include "engine/copy/blocktransfer.h"

#include "engine/io/blockio.h"
#include "engine/io/moveall.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vxn {

BlockTransfer::BlockTransfer(BlockIo& io, int source, int partial, std::int32_t blockSize,
                             bool stopOnReadError, Report report)
    : m_io(io), m_source(source), m_partial(partial), m_blockSize(blockSize),
      m_stopOnReadError(stopOnReadError), m_report(std::move(report)) {}

bool BlockTransfer::moveBlocks(std::int64_t first, std::int64_t count) {
    if (count <= 0)
        return true;
    const std::int64_t offset = first * m_blockSize;
    // Just past a damaged stretch the next run may hang on the disk's retries as well: it still
    // counts as working through the damage until it comes back whole.
    if (inDamagedArea())
        setDamagedPosition(offset);
    if (moveRunFast(offset, count * m_blockSize)) {
        m_lastError = 0;
        reportZeroedRun();
        m_writePosition = offset + count * m_blockSize;
        setDamagedPosition(-1);
        return true;
    }
    std::int64_t w = first;
    if (m_rescue) {
        // A read that fails here hands the rest to the rescue, a cluster at a time: megabytes of
        // good blocks before the damage are not read one by one, and the damage is read once.
        // Clusters lie on multiples of their size in the file, as the rescue's do.
        constexpr std::int64_t kCluster = 64 << 10;
        const std::int64_t step = std::max<std::int64_t>(1, kCluster / m_blockSize);
        for (std::int64_t blocks = 0; w < first + count; w += blocks) {
            const std::int64_t at = w * m_blockSize;
            blocks = std::min(step - w % step, first + count - w);
            const std::int64_t length = blocks * m_blockSize;
            setDamagedPosition(at);
            // Read and written apart (no in-kernel copy), so that a failed read is told from a
            // failed write, and each bad cluster is read once.
            if (m_buffer.size() < static_cast<std::size_t>(length))
                m_buffer.resize(static_cast<std::size_t>(length));
            int error = 0;
            const bool read = readFully(at, static_cast<std::size_t>(length), error);
            if (!read && error != 0 && (!m_readCheck || m_readCheck(error) == ReadTrouble::BadSpot)) {
                m_failedAt = at;
                m_failedLength = length;
                m_lastError = error;
                m_failure = Failure::Damaged;
                return false;
            }
            if (read && writeFully(at, static_cast<std::size_t>(length), error)) {
                m_writePosition = at + length;
                continue;
            }
            break; // a write that fails, a source that went away or shrank: told block by block
        }
    }
    for (; w < first + count; ++w) {
        setDamagedPosition(w * m_blockSize);
        if (!moveOne(w * m_blockSize, m_blockSize))
            return false;
    }
    return true;
}

bool BlockTransfer::moveFinalPart(std::int64_t block, std::int32_t rest) {
    if (rest <= 0)
        return true; // nothing to move; the last error stays as it was
    if (inDamagedArea())
        setDamagedPosition(block * m_blockSize);
    return moveOne(block * m_blockSize, rest);
}

void BlockTransfer::setDamagedPosition(std::int64_t position) {
    m_inDamagedArea = position >= 0;
    if (m_damagedAt)
        m_damagedAt->store(position);
}

bool BlockTransfer::moveRunFast(std::int64_t offset, std::int64_t length) {
    if (m_copyRangeWorks) {
        std::int64_t done = 0;
        while (done < length) {
            const ssize_t n = m_io.copyRange(m_source, offset + done, m_partial, offset + done,
                                             static_cast<std::size_t>(length - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EBADF || errno == ETXTBSY)) {
                m_copyRangeWorks = false; // these file systems cannot copy in the kernel: read and write
                break;
            }
            return false; // a read or write error, or a source that got shorter: block by block
        }
        if (done == length)
            return true;
    }
    if (m_buffer.size() < static_cast<std::size_t>(length))
        m_buffer.resize(static_cast<std::size_t>(length));
    int error = 0;
    return readFully(offset, static_cast<std::size_t>(length), error) &&
           writeFully(offset, static_cast<std::size_t>(length), error);
}

bool BlockTransfer::moveOne(std::int64_t offset, std::int32_t count) {
    if (m_buffer.size() < static_cast<std::size_t>(count))
        m_buffer.resize(static_cast<std::size_t>(count));
    std::memset(m_buffer.data(), 0, static_cast<std::size_t>(count));

    int readError = 0;
    const bool readWhole = readFully(offset, static_cast<std::size_t>(count), readError);
    m_lastError = readError;
    if (readError != 0 || !readWhole)
        m_failedAt = offset;
    // Zeros stand in for unreadable spots of a source that is still there; they must never stand
    // in for the rest of a source that went away, got shorter, or stopped answering.
    const ReadTrouble trouble =
        (readError != 0 || !readWhole) && m_readCheck ? m_readCheck(readError) : ReadTrouble::BadSpot;
    if (trouble != ReadTrouble::BadSpot) {
        reportZeroedRun();
        m_failure = trouble == ReadTrouble::Gone ? Failure::SourceGone : Failure::SourceUnreachable;
        return false;
    }
    if (!readWhole && readError == 0) {
        reportZeroedRun();
        m_failure = Failure::SourceShrank;
        return false;
    }
    if (readError != 0 && m_stopOnReadError) {
        reportZeroedRun();
        m_report("Break: error read block " + std::to_string(offset + 1));
        m_failure = Failure::ReadError;
        return false;
    }
    if (readError != 0 && m_rescue) {
        reportZeroedRun();
        m_failedLength = count;
        m_failure = Failure::Damaged;
        return false;
    }
    if (readError != 0 && m_beforeZeros)
        m_beforeZeros(offset);
    int writeError = 0;
    if (!writeFully(offset, static_cast<std::size_t>(count), writeError)) {
        m_lastError = writeError;
        reportZeroedRun();
        m_report("Error: can't write!");
        m_failure = Failure::WriteError;
        return false;
    }
    m_lastError = 0;
    m_writePosition = offset + count;
    if (readError != 0)
        noteZeroed(offset, count);
    else
        reportZeroedRun();
    return true;
}

// Reads `count` bytes at `offset` into the buffer. A short file leaves the buffer's zeros in place
// without an error, as does the part of a block after a failing sector.
bool BlockTransfer::readFully(std::int64_t offset, std::size_t count, int& error) {
    const std::size_t done = MoveAll(count, error, [&](std::size_t at) {
        return m_io.pread(m_source, m_buffer.data() + at, count - at, offset + static_cast<std::int64_t>(at));
    });
    if (done < count)
        std::memset(m_buffer.data() + done, 0, count - done);
    return done == count; // end of file is fine for a block (zeros), not for a run that expected data
}

bool BlockTransfer::writeFully(std::int64_t offset, std::size_t count, int& error) {
    int callError = 0;
    const std::size_t done = MoveAll(count, callError, [&](std::size_t at) {
        return m_io.pwrite(m_partial, m_buffer.data() + at, count - at,
                           offset + static_cast<std::int64_t>(at));
    });
    if (done < count)
        error = callError != 0 ? callError : ENOSPC; // a write that moves nothing is a full disk
    return done == count;
}

void BlockTransfer::noteZeroed(std::int64_t offset, std::int32_t count) {
    m_damage.add(offset, count);
    if (m_zeroedStart >= 0 && m_zeroedStart + m_zeroedLength == offset) {
        m_zeroedLength += count;
        return;
    }
    reportZeroedRun();
    m_zeroedStart = offset;
    m_zeroedLength = count;
}

void BlockTransfer::reportZeroedRun() {
    if (m_zeroedStart < 0)
        return;
    m_report("Unreadable data in " + std::to_string(m_zeroedLength) + " bytes at position " +
             std::to_string(m_zeroedStart + 1) + ", written as zeros");
    m_zeroedStart = -1;
    m_zeroedLength = 0;
}

} // namespace vxn
