/*
 * Tracks a batch's progress for the tick: the batch thread sets the counters, and the tick thread
 * turns them into a Snapshot and formatted text. The clock subtracts waits. Each copied file adds
 * its size and time to least-squares sums, which fit a cost per file and per byte for the time
 * left. When the fit can't be trusted, the estimate falls back to the average byte speed.
 */
#include "engine/copy/batchprogress.h"

#include <algorithm>
#include <cmath>

namespace vxn {

void BatchProgress::begin(std::int64_t files, std::int64_t bytes, Clock::time_point now) {
    m_totalFiles = files;
    m_totalBytes = bytes;
    m_filesDone = 0;
    m_bytesDone = 0;
    m_currentSize = -1;
    m_moved = 0;
    {
        std::lock_guard guard(m_clockMutex);
        m_begin = now;
        m_pausedFor = {};
        m_waits = 0;
        m_lastFileEnd = {};
        m_timed = {};
    }
    // Set last, so a reader that sees the batch active also sees its reset counts.
    m_active = true;
}

void BatchProgress::pauseClock(Clock::time_point now) {
    std::lock_guard guard(m_clockMutex);
    // Only the first of overlapping waits marks the start: a pause at 10 s, a share wait at 12 s,
    // both over at 20 s, adds 10 s once.
    if (m_waits++ == 0)
        m_pausedSince = now;
}

void BatchProgress::resumeClock(Clock::time_point now) {
    std::lock_guard guard(m_clockMutex);
    // A resume with no wait under way is ignored, so m_waits never goes below zero.
    if (m_waits == 0 || --m_waits > 0)
        return;
    m_pausedFor += now - m_pausedSince;
}

void BatchProgress::end() {
    m_active = false;
    m_currentSize = -1;
}

void BatchProgress::addFile(std::int64_t bytes) {
    ++m_totalFiles;
    m_totalBytes += bytes;
}

void BatchProgress::startFile(std::int64_t bytes) {
    m_currentSize = std::max<std::int64_t>(0, bytes);
}

void BatchProgress::fileFinished(std::int64_t bytes, bool copied, Clock::time_point now) {
    {
        std::lock_guard guard(m_clockMutex);
        const Clock::duration end = runningTime(now);
        // m_lastFileEnd moves on for skipped and failed files too, so their time is not charged to
        // the next copied file.
        if (copied) {
            const double x = double(std::max<std::int64_t>(0, bytes));
            const double y = std::chrono::duration<double>(end - m_lastFileEnd).count();
            m_timed.n += 1;
            m_timed.x += x;
            m_timed.y += y;
            m_timed.xx += x * x;
            m_timed.xy += x * y;
        }
        m_lastFileEnd = end;
    }
    // The file leaves "in progress" first, so a tick in between never counts its bytes twice.
    m_currentSize = -1;
    m_bytesDone += std::max<std::int64_t>(0, bytes);
    ++m_filesDone;
}

Clock::duration BatchProgress::runningTime(Clock::time_point now) const {
    // While any wait is under way, the time is taken at the moment the first wait began, so the
    // clock stands still.
    return (m_waits > 0 ? m_pausedSince : now) - m_begin - m_pausedFor;
}

double BatchProgress::secondsLeftByFiles(std::int64_t filesLeft, std::int64_t bytesLeft) const {
    std::lock_guard guard(m_clockMutex);
    const FileTimes& t = m_timed;
    // Fewer files say too little about either cost.
    constexpr double kFewestFiles = 8;
    if (t.n < kFewestFiles)
        return -1;
    const double meanX = t.x / t.n;
    const double spread = t.xx / t.n - meanX * meanX; // the sizes' variance
    // Sizes alike within a few percent cannot tell a cost per file from one per byte.
    if (meanX <= 0 || spread < 0.0025 * meanX * meanX)
        return -1;
    // Slope is covariance over variance, then the intercept: files of 1 MB in 0.11 s and 3 MB in
    // 0.13 s give 0.01 s per MB and 0.1 s per file.
    double perByte = (t.xy / t.n - meanX * (t.y / t.n)) / spread;
    double perFile = (t.y - perByte * t.x) / t.n;
    // Noise can tilt the line below zero at either end: the other cost then takes all the time.
    if (perByte < 0) {
        perByte = 0;
        perFile = t.y / t.n;
    } else if (perFile < 0) {
        perFile = 0;
        // With no cost per file, the line goes through the origin, and its slope is Σxy/Σxx.
        perByte = t.xy / t.xx;
    }
    return perFile * double(filesLeft) + perByte * double(bytesLeft);
}

BatchProgress::Snapshot BatchProgress::snapshot(std::int64_t currentBytes, Clock::time_point now) const {
    Snapshot s;
    const std::int64_t current = m_currentSize.load();
    s.filesDone = m_filesDone.load();
    // Totals never fall below what is done, so a lagging count never shows "file 13 of 12" or more
    // than 100 %.
    s.totalFiles = std::max(m_totalFiles.load(), s.filesDone);
    s.file = std::min(s.filesDone + (current >= 0 ? 1 : 0), s.totalFiles);
    s.totalBytes = m_totalBytes.load();
    s.bytes = m_bytesDone.load() + (current >= 0 ? std::clamp<std::int64_t>(currentBytes, 0, current) : 0);
    s.totalBytes = std::max(s.totalBytes, s.bytes);

    const std::int64_t moved = m_moved.load();
    Clock::duration elapsed;
    {
        std::lock_guard guard(m_clockMutex);
        elapsed = runningTime(now);
    }
    const std::int64_t remaining = s.totalBytes - s.bytes;
    // No time is shown before 5 s of running time, before any byte moved, or once nothing remains.
    if (elapsed >= kQuietStart && moved > 0 && remaining > 0) {
        // The file in progress has paid for its opening already.
        const std::int64_t filesLeft = s.totalFiles - s.filesDone - (current >= 0 ? 1 : 0);
        double seconds = secondsLeftByFiles(std::max<std::int64_t>(0, filesLeft), remaining);
        // Fallback by average speed: 600 MB left, 30 s running and 300 MB moved give 60 s.
        if (seconds < 0)
            seconds = static_cast<double>(remaining) * std::chrono::duration<double>(elapsed).count() /
                      static_cast<double>(moved);
        // Rounded up and at least 1 s, so a time left never reads 0.
        s.secondsLeft = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds)));
    }
    return s;
}

std::string FormatCount(std::int64_t n, const std::string& decimalSeparator) {
    // The group separator is whichever of "," and "." the decimal separator is not.
    const std::string group = decimalSeparator == "," ? "." : ",";
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string text = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit with a multiple of three digits after it: 1234567
        // becomes "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += group;
        text += digits[i];
    }
    return text;
}

std::string FormatSize(std::int64_t bytes, const std::string& decimalSeparator) {
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    std::size_t unit = 0;
    std::int64_t divisor = 1024;
    const auto tenths = [&] {
        // Tenths rounded half up: 1536 bytes give 10 + 5632/1024 = 15, shown as "1.5 KB".
        return (bytes / divisor) * 10 + ((bytes % divisor) * 10 + divisor / 2) / divisor;
    };
    // 1023.96 KB reads as 1.0 MB, not as 1024.0 KB.
    while (unit + 1 < std::size(units) && tenths() >= 10240) {
        ++unit;
        divisor *= 1024;
    }
    const std::int64_t t = tenths();
    return std::to_string(t / 10) + decimalSeparator + std::to_string(t % 10) + " " + units[unit];
}

std::string FormatDuration(std::int64_t seconds) {
    if (seconds < 60)
        return std::to_string(std::max<std::int64_t>(seconds, 1)) + " s";
    // Minutes are rounded to the nearest: 89 s show "1 min", 90 s "2 min", and 3570 s reach 60,
    // shown as "1 h".
    const std::int64_t minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    const std::string hours = std::to_string(minutes / 60) + " h";
    return minutes % 60 == 0 ? hours : hours + " " + std::to_string(minutes % 60) + " min";
}

std::int64_t BatchPercent(const BatchProgress::Snapshot& p) {
    // Whole percent, rounded down and capped at 100.
    if (p.totalBytes > 0)
        return std::min<std::int64_t>(100, p.bytes * 100 / p.totalBytes);
    return p.totalFiles > 0 ? std::min<std::int64_t>(100, p.filesDone * 100 / p.totalFiles) : 0;
}

namespace {

std::string FilePart(const BatchProgress::Snapshot& p, const std::string& separator) {
    return "file " + FormatCount(p.file, separator) + " of " + FormatCount(p.totalFiles, separator);
}

std::string TimePart(const BatchProgress::Snapshot& p) {
    return p.secondsLeft >= 0 ? ", " + FormatDuration(p.secondsLeft) + " left" : std::string();
}

} // namespace

std::string FormatBatchProgress(const BatchProgress::Snapshot& p, const std::string& separator) {
    return FilePart(p, separator) + ", " + FormatSize(p.bytes, separator) + " of " +
           FormatSize(p.totalBytes, separator) + " (" + std::to_string(BatchPercent(p)) + " %)" + TimePart(p);
}

std::string FormatBatchProgressShort(const BatchProgress::Snapshot& p, const std::string& separator) {
    return FilePart(p, separator) + " (" + std::to_string(BatchPercent(p)) + " %)" + TimePart(p);
}

} // namespace vxn
