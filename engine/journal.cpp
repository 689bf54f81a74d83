/*
 * Keeps the pending-copy journal file current through whole-file read-modify-write. Each apply
 * holds m_mutex and the FileLock on the path plus ".lock", decodes the file, runs the changes
 * through a RecordEditor in order, and replaces the file only when the editor reports a change.
 * With write-behind on, single adds and removes wait in m_pending until an immediate change, a
 * flush, flushIfDue after a second, or write-behind going off drains them ahead of newer changes.
 */
#include "journal.h"

#include "lockedfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vxn {
namespace {

// Queued per-file updates of a batch reach the disk at most this late.
constexpr auto kWriteBehindDelay = std::chrono::seconds(1);

// Returns the file's bytes, or none when it cannot be opened; a missing file is created empty with
// mode 0600 so later loads find it.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) // a first start: the journal begins as an empty file
            CloseQuietly(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        return bytes;
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the loop just as end of file does, so the bytes read so far are
        // returned.
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

// Applies queued changes to a record in order, with an index so that many changes stay linear.
class RecordEditor {
public:
    // Works on the record in place: removals only clear an m_alive flag, so indexed positions stay
    // valid until finish().
    explicit RecordEditor(JournalRecord& record) : m_record(record) { reindex(); }

    // A known source only gets an empty target filled: with (a, ""), add(a, t) stores t; a later
    // add(a, u) changes nothing.
    void add(const std::string& source, const std::string& target)
    {
        const std::string key = JournalKey(source);
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            std::string& stored = m_record.entries[found->second].target;
            if (stored.empty() && !target.empty()) {
                stored = target;
                m_changed = true;
            }
            return;
        }
        m_index.emplace(key, m_record.entries.size());
        m_record.entries.push_back({source, target});
        m_alive.push_back(true);
        m_changed = true;
    }

    // Without its index entry, a later add of this source in the same batch appends a fresh entry
    // at the end.
    void remove(const std::string& source)
    {
        if (source.empty())
            return;
        const auto found = m_index.find(JournalKey(source));
        if (found == m_index.end())
            return;
        m_alive[found->second] = false;
        m_index.erase(found);
        m_changed = true;
    }

    // Entries added earlier in the batch go too; adds after the clear start a fresh list.
    void clear()
    {
        m_record.entries.clear();
        m_alive.clear();
        m_index.clear();
        m_changed = true;
    }

    // Drops removed entries, keeping the order of the others. Returns whether anything changed.
    bool finish()
    {
        // Alive flags [yes, no, yes] move entry 2 to slot 1 and shrink the record to two entries.
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_record.entries.size(); ++i) {
            if (!m_alive[i])
                continue;
            if (out != i) // a self-move would empty the strings
                m_record.entries[out] = std::move(m_record.entries[i]);
            ++out;
        }
        m_record.entries.resize(out);
        return m_changed;
    }

private:
    void reindex()
    {
        // Later entries with a duplicate key stay in the record but are unreachable, so add and
        // remove only ever touch the first.
        m_alive.assign(m_record.entries.size(), true);
        for (std::size_t i = 0; i < m_record.entries.size(); ++i)
            m_index.emplace(JournalKey(m_record.entries[i].source), i); // the first of duplicates wins
    }

    JournalRecord& m_record;
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<bool> m_alive;
    // Stays false when every change was a no-op, which lets applyLocked skip rewriting the file.
    bool m_changed = false;
};

} // namespace

Journal::Journal(std::string path) : m_path(std::move(path)) {}

Journal::~Journal()
{
    flush();
}

JournalRecord Journal::JournalLoad()
{
    std::lock_guard guard(m_mutex);
    FileLock lock(m_path + ".lock");
    return DecodeJournal(ReadWholeFile(m_path));
}

void Journal::JournalAdd(const std::string& source, const std::string& target)
{
    submit({{Change::Kind::Add, source, target}}, m_writeBehind);
}

void Journal::JournalAddSources(const std::vector<std::string>& sources)
{
    std::vector<Change> changes;
    changes.reserve(sources.size());
    for (const auto& s : sources)
        changes.push_back({Change::Kind::Add, s, {}});
    submit(std::move(changes), false);
}

void Journal::JournalRemove(const std::string& source)
{
    if (!source.empty())
        submit({{Change::Kind::Remove, source, {}}}, m_writeBehind);
}

void Journal::JournalRemoveSources(const std::vector<std::string>& sources)
{
    std::vector<Change> changes;
    changes.reserve(sources.size());
    for (const auto& s : sources)
        if (!s.empty())
            changes.push_back({Change::Kind::Remove, s, {}});
    if (!changes.empty())
        submit(std::move(changes), false);
}

void Journal::JournalClearAndSave()
{
    // A clear is a user operation: it and everything queued before it go to disk now.
    std::lock_guard guard(m_mutex);
    // Queued changes go before the clear, all in one read-modify-write.
    m_pending.push_back({Change::Kind::Clear, {}, {}});
    applyLocked(m_pending);
    m_pending.clear();
}

void Journal::setWriteBehind(bool on)
{
    std::lock_guard guard(m_mutex);
    m_writeBehind = on;
    if (!on && !m_pending.empty()) {
        applyLocked(m_pending);
        m_pending.clear();
    }
}

void Journal::flushIfDue()
{
    std::lock_guard guard(m_mutex);
    // Oldest change queued at t: a call at t+0.5 s writes nothing, one at t+1.2 s writes the whole
    // queue.
    if (!m_pending.empty() && std::chrono::steady_clock::now() - m_oldestPending >= kWriteBehindDelay) {
        applyLocked(m_pending);
        m_pending.clear();
    }
}

void Journal::flush()
{
    std::lock_guard guard(m_mutex);
    if (!m_pending.empty()) {
        applyLocked(m_pending);
        m_pending.clear();
    }
}

std::size_t Journal::pendingCount() const
{
    std::lock_guard guard(m_mutex);
    return m_pending.size();
}

void Journal::submit(std::vector<Change> changes, bool deferred)
{
    std::lock_guard guard(m_mutex);
    if (deferred) {
        if (m_pending.empty())
            m_oldestPending = std::chrono::steady_clock::now();
        m_pending.insert(m_pending.end(), std::make_move_iterator(changes.begin()),
                         std::make_move_iterator(changes.end()));
        return;
    }
    // Earlier queued changes go first, so the file sees every change in the order it was made.
    if (!m_pending.empty()) {
        // Queued [Add a] followed by an immediate [Remove a] is applied as Add a, then Remove a.
        changes.insert(changes.begin(), std::make_move_iterator(m_pending.begin()),
                       std::make_move_iterator(m_pending.end()));
        m_pending.clear();
    }
    applyLocked(changes);
}

void Journal::applyLocked(const std::vector<Change>& changes)
{
    // Callers hold m_mutex; the lock file beside the journal serializes this with its other
    // holders.
    FileLock lock(m_path + ".lock");
    JournalRecord record = DecodeJournal(ReadWholeFile(m_path));
    RecordEditor editor(record);
    for (const auto& c : changes) {
        switch (c.kind) {
        case Change::Kind::Add: editor.add(c.source, c.target); break;
        case Change::Kind::Remove: editor.remove(c.source); break;
        case Change::Kind::Clear: editor.clear(); break;
        }
    }
    if (editor.finish())
        ReplaceFileAtomically(m_path, EncodeJournal(record));
}

std::string DefaultJournalPath()
{
    std::string base;
    // XDG_DATA_HOME counts only when it is absolute; otherwise HOME/.local/share, or the current
    // folder when HOME is unset or empty.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    // Below, mkdir runs on every prefix ending before a slash, past the leading one; errors are
    // ignored, so existing levels are skipped.
    const std::string folder = base + "/VxN";
    // Create the levels that are missing; ~/.local/share may not exist on a fresh account.
    for (std::size_t pos = 1; (pos = folder.find('/', pos)) != std::string::npos; ++pos)
        ::mkdir(folder.substr(0, pos).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return folder + "/transact.vxn";
}

} // namespace vxn
