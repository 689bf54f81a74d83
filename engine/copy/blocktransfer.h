#pragma once

#include "engine/copy/damagemap.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vxn {

class BlockIo;

/// Moves whole blocks from the source to the partial file at the same offsets.
///
/// Where nothing fails, a run of blocks moves with one in-kernel copy (or one read and one write);
/// when a run fails, it is moved again block by block with a zero-filled buffer per block, so that
/// exactly the unreadable blocks become zeros and the results (what is written, the write position,
/// the reported positions) are the same as with one read and one write per block.
class BlockTransfer {
  public:
    using Report = std::function<void(const std::string&)>;
    /// What a failed or short read of the source means.
    enum class ReadTrouble {
        BadSpot,    ///< an unreadable spot of a source that is there: zeros stand in for it
        Gone,       ///< the source's device or mount went away
        Unreachable ///< a network source did not answer: wait for it, never zero-fill
    };
    /// Tells what a read error (errno; 0 for a read that ended before the file's size) means. Without
    /// a check, every read error is an unreadable spot and a short read a source that shrank.
    using ReadCheck = std::function<ReadTrouble(int readError)>;

    /// Why a move returned false.
    enum class Failure {
        None,
        ReadError,         ///< unreadable, and read errors must stop the copy ("Break: error read block")
        WriteError,        ///< "Error: can't write!"
        SourceGone,        ///< the source's device or mount went away: nothing more can be read
        SourceShrank,      ///< the source ended before its size: it was cut while being copied
        SourceUnreachable, ///< a network source stopped answering: nothing was made up for it
        Damaged,           ///< a read failed at a bad spot, and damage is left to a rescue (setRescue)
    };

    BlockTransfer(BlockIo& io, int source, int partial, std::int32_t blockSize, bool stopOnReadError,
                  Report report);

    /// Moves blocks first .. first + count - 1. False when a block failed: a write error, or a read
    /// error while reads must not fail; `lastError()` then holds the error.
    bool moveBlocks(std::int64_t first, std::int64_t count);
    /// Moves the last `rest` bytes of the file, starting at block `block`.
    bool moveFinalPart(std::int64_t block, std::int32_t rest);

    /// Where the partial file ends when it is cut now: after the last block written in order.
    std::int64_t writePosition() const { return m_writePosition; }
    void setWritePosition(std::int64_t position) { m_writePosition = position; }
    int lastError() const { return m_lastError; }
    Failure failure() const { return m_failure; }
    void setReadCheck(ReadCheck check) { m_readCheck = std::move(check); }
    /// With `on`, a read that fails at a bad spot ends the move (Failure::Damaged) instead of being
    /// written as zeros: what comes before the failed stretch (failedAt(), failedLength()) is moved,
    /// and the write position is its start.
    void setRescue(bool on) { m_rescue = on; }
    /// Reads from another descriptor of the source from now on (after it was opened again).
    void setSource(int source) { m_source = source; }
    /// The first byte of the block whose read failed last, -1 when none did.
    std::int64_t failedAt() const { return m_failedAt; }
    /// The length of the read that failed last (with setRescue: the stretch handed to the rescue).
    std::int64_t failedLength() const { return m_failedLength; }
    /// Called with a block's offset just before the block is written as zeros.
    void setBeforeZeros(std::function<void(std::int64_t offset)> call) { m_beforeZeros = std::move(call); }

    /// `position` (not owned; null for none) follows the block-by-block path that comes after a
    /// failed run: the offset of each block read there, and -1 once a run moves at full speed again.
    /// The tick thread reads it, to say that the copy is working through unreadable blocks.
    void setDamagedAt(std::atomic<std::int64_t>* position) { m_damagedAt = position; }
    /// True from a failed run until a run moves at full speed again.
    bool inDamagedArea() const { return m_inDamagedArea; }

    /// Reports the pending run of unreadable blocks that were written as zeros, if any.
    void reportZeroedRun();

    /// Every stretch this transfer wrote as zeros because the source could not be read there: whole
    /// blocks, the same ones the reports name. Collected only where a run failed, so a copy that
    /// meets no error pays nothing for it.
    const DamageMap& damage() const { return m_damage; }

  private:
    bool moveRunFast(std::int64_t offset, std::int64_t length);
    bool moveOne(std::int64_t offset, std::int32_t count);
    bool readFully(std::int64_t offset, std::size_t count, int& error);
    bool writeFully(std::int64_t offset, std::size_t count, int& error);
    void noteZeroed(std::int64_t offset, std::int32_t count);
    void setDamagedPosition(std::int64_t position);

    BlockIo& m_io;
    int m_source;
    int m_partial;
    std::int32_t m_blockSize;
    bool m_stopOnReadError;
    bool m_rescue = false;
    Report m_report;
    ReadCheck m_readCheck;
    std::int64_t m_failedAt = -1;
    std::int64_t m_failedLength = 0;
    std::function<void(std::int64_t)> m_beforeZeros;
    Failure m_failure = Failure::None;
    std::vector<char> m_buffer;
    bool m_copyRangeWorks = true;
    std::int64_t m_writePosition = 0;
    int m_lastError = 0;
    std::int64_t m_zeroedStart = -1; ///< first byte of the current run of zeroed blocks, -1 for none
    std::int64_t m_zeroedLength = 0;
    DamageMap m_damage;
    std::atomic<std::int64_t>* m_damagedAt = nullptr;
    bool m_inDamagedArea = false;
};

} // namespace vxn
