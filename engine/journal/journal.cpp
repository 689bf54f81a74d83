#include "engine/journal/journal.h"

#include "engine/io/lockedfile.h"
#include "engine/io/paths.h"
#include "engine/io/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vxn {
namespace {

// Queued per-file updates of a batch reach the disk at most this late, unless the journal is large.
constexpr auto kWriteBehindDelay = std::chrono::seconds(1);
// Changes a write-behind lets wait at most: a fast batch of small files makes thousands a second,
// and each is held in memory until it is written.
constexpr std::size_t kMaxWaitingChanges = 4096;

std::string ErrorText(int error) {
    return std::strerror(error);
}

// "256 MiB" for whole MiB, else the bytes.
std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1 << 20;
    return bytes >= kMiB && bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                                              : std::to_string(bytes) + " bytes";
}

// What reading the journal file found.
struct JournalFile {
    enum class State { Missing, Read, NotAFile, Unreadable, TooLarge } state = State::Missing;
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0; // of a file too large: as far as it was seen
    int error = 0;
};

// Reads the open file to its end, its real size, unless it is or grows larger than `maxBytes`.
void ReadToEnd(int fd, std::uint64_t sizeNow, std::size_t maxBytes, JournalFile& file) {
    if (sizeNow > maxBytes) { // never read: only its size is told
        file.state = JournalFile::State::TooLarge;
        file.size = sizeNow;
        return;
    }
    file.state = JournalFile::State::Read;
    file.bytes.reserve(static_cast<std::size_t>(sizeNow));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            file.state = JournalFile::State::Unreadable;
            file.error = errno;
            return;
        }
        if (n == 0)
            return;
        if (file.bytes.size() + static_cast<std::size_t>(n) > maxBytes) { // it grew meanwhile
            file.state = JournalFile::State::TooLarge;
            file.size = file.bytes.size() + static_cast<std::size_t>(n);
            file.bytes = {};
            return;
        }
        file.bytes.insert(file.bytes.end(), chunk, chunk + n);
    }
}

JournalFile ReadJournalFile(const std::string& path, std::size_t maxBytes) {
    JournalFile file;
    struct stat st {};
    // A FIFO or a device is never opened: opening may block or act on the device.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        file.state = JournalFile::State::NotAFile;
        return file;
    }
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        file.error = errno;
        if (errno == ENOENT) { // a first start: the journal begins as an empty file
            const UniqueFd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        }
        file.state = file.error == ENOENT || file.error == ENOTDIR ? JournalFile::State::Missing
                                                                   : JournalFile::State::Unreadable;
        return file;
    }
    // Checked again on the open file: the name may have been swapped since the stat.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        file.state = JournalFile::State::NotAFile;
        return file;
    }
    ReadToEnd(fd.get(), static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)), maxBytes, file);
    return file;
}

// Errors that say nothing about the file itself: it is left where it is and tried again later.
bool Transient(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN || error == EINTR ||
           error == ENOBUFS;
}

// Where a damaged journal was kept, and how: a hard link leaves the journal in place until the fresh
// save replaces it; a rename (for file systems without hard links) takes it away.
struct Aside {
    std::string path;
    bool moved = false;
};

// Keeps the journal under a new name beside it, never over an existing file. Returns an empty path
// with errno set when it cannot.
Aside KeepAside(const std::string& path) {
    char stamp[32] = "unknown";
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    if (::localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    int error = EEXIST;
    for (int n = 1; n <= 1000 && error == EEXIST; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        if (::link(path.c_str(), name.c_str()) == 0) {
            (void)SyncFolderOf(name); // set aside either way; the sync only makes it outlive a crash
            return {name, false};
        }
        error = errno;
        if (error == EEXIST)
            continue;
        // No hard link here (a file system without them, or a protected file): move the journal.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            (void)SyncFolderOf(name); // set aside either way; the sync only makes it outlive a crash
            return {name, true};
        }
        error = errno;
        if (error == EINVAL || error == ENOSYS) { // no no-replace rename either: look first
            struct stat st {};
            if (::lstat(name.c_str(), &st) == 0) {
                error = EEXIST;
                continue;
            }
            if (::rename(path.c_str(), name.c_str()) == 0) {
                (void)SyncFolderOf(name);
                return {name, true};
            }
            error = errno;
        }
    }
    errno = error;
    return {};
}

// Deletes the temporary files that saves interrupted by a crash left beside the journal: the
// journal's name, a dot and the six characters mkstemp put in (only private files of this user, as
// mkostemp makes them). Only safe while the journal's lock is held, when no save is running.
void RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = FileNameOf(path) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool random = true;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            const char c = name[i];
            random = random && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        }
        struct stat st {};
        if (!random || ::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
            ::unlinkat(dfd, name.c_str(), 0);
    }
    ::closedir(dir);
}

std::string Shortened(const std::string& text) {
    return text.substr(0, 80) + "...";
}

// Applies queued changes to a record in order, with an index so that many changes stay linear.
class RecordEditor {
  public:
    explicit RecordEditor(JournalRecord& record) : m_record(record) { reindex(); }

    // Room for `more` entries at once: a long list added in one step grows the record once, instead
    // of holding the old and the doubled copy side by side at every growth.
    void reserveMore(std::size_t more) {
        m_record.entries.reserve(m_record.entries.size() + more);
        m_alive.reserve(m_alive.size() + more);
        m_index.reserve(m_index.size() + more);
    }

    void add(const std::string& source, const std::string& target) {
        const std::string key = JournalKey(source);
        const auto found = find(key);
        if (found != m_index.end()) {
            std::string& stored = m_record.entries[found->second].target;
            if (stored.empty() && !target.empty()) {
                stored = target;
                m_changed = true;
            }
            return;
        }
        m_index.emplace(Hash(key), m_record.entries.size());
        m_record.entries.push_back({source, target});
        m_alive.push_back(true);
        m_changed = true;
    }

    // Sets the target of `source`'s entry in its place, whatever it held (or adds the entry).
    void rebind(const std::string& source, const std::string& target) {
        const auto found = find(JournalKey(source));
        if (found == m_index.end()) {
            add(source, target);
            return;
        }
        std::string& stored = m_record.entries[found->second].target;
        if (stored != target) {
            stored = target;
            m_changed = true;
        }
    }

    void remove(const std::string& source) {
        if (source.empty())
            return;
        const auto found = find(JournalKey(source));
        if (found == m_index.end())
            return;
        m_alive[found->second] = false;
        m_index.erase(found);
        m_changed = true;
    }

    void clear() {
        m_record.entries.clear();
        m_alive.clear();
        m_index.clear();
        m_changed = true;
    }

    // Drops removed entries, keeping the order of the others. Returns whether anything changed.
    bool finish() {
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
    // Entries are found by their key's hash, confirmed against the entry itself: the index holds no
    // second copy of every path.
    using Index = std::unordered_multimap<std::size_t, std::size_t>;
    static std::size_t Hash(const std::string& key) { return std::hash<std::string>{}(key); }

    Index::iterator find(const std::string& key) {
        auto [at, end] = m_index.equal_range(Hash(key));
        for (; at != end; ++at)
            if (JournalKey(m_record.entries[at->second].source) == key)
                return at;
        return m_index.end();
    }

    void reindex() {
        m_alive.assign(m_record.entries.size(), true);
        m_index.reserve(m_record.entries.size());
        for (std::size_t i = 0; i < m_record.entries.size(); ++i) {
            const std::string key = JournalKey(m_record.entries[i].source);
            if (find(key) == m_index.end()) // the first of duplicates wins
                m_index.emplace(Hash(key), i);
        }
    }

    JournalRecord& m_record;
    Index m_index;
    std::vector<bool> m_alive;
    bool m_changed = false;
};

} // namespace

// The journal file as one read-modify-write found it.
struct Journal::Opened {
    JournalRecord record;
    bool blocked = false;  // may not be replaced: nothing is saved
    bool mustSave = false; // set aside: what could be read goes into a fresh file
    Aside aside;
    std::string asideMessage;
};

Journal::Journal(std::string path, JournalOptions options)
    : m_path(std::move(path)), m_maxFileBytes(options.maxFileBytes), m_clock(std::move(options.clock)) {
    if (!m_clock)
        m_clock = [] { return std::chrono::steady_clock::now(); };
}

Journal::~Journal() {
    setBackgroundWriter(false);
    flush();
}

void Journal::setProblemHandler(ProblemHandler handler) {
    std::lock_guard guard(m_handlerMutex);
    m_handler = std::move(handler);
}

JournalRecord Journal::journalLoad() {
    Problems problems;
    JournalRecord record;
    {
        std::unique_lock lock(m_mutex);
        if (m_writerOn) {
            // What the user did before the load is in what it reads.
            if (!onWriterThread())
                waitForSaveLocked(lock, m_urgentSave);
            const bool provesSaving = m_pending.empty() && m_inFlight == 0;
            lock.unlock();
            apply({}, provesSaving, problems, &record);
        } else {
            apply({}, m_pending.empty(), problems, &record);
        }
    }
    tell(problems);
    return record;
}

bool Journal::journalAdd(const std::string& source, const std::string& target) {
    return addOrRebind(Change::Kind::Add, source, target);
}

bool Journal::journalRebind(const std::string& source, const std::string& target) {
    return addOrRebind(Change::Kind::Rebind, source, target);
}

bool Journal::addOrRebind(Change::Kind kind, const std::string& source, const std::string& target) {
    if (source.size() > kJournalTextMax || target.size() > kJournalTextMax) {
        tell({"Path too long for the list of pending copies: " +
              Shortened(source.size() > kJournalTextMax ? source : target)});
        return false;
    }
    if (m_writeBehind) {
        // A batch's update before it copies the file: the user's own operations come first on disk,
        // so the entry of the file is there before its partial file is.
        std::unique_lock lock(m_mutex);
        if (m_writerOn && !onWriterThread())
            waitForSaveLocked(lock, m_urgentSave);
    }
    submit({{kind, source, target}}, m_writeBehind);
    return true;
}

void Journal::journalAddSources(std::vector<std::string> sources) {
    std::vector<Change> changes;
    changes.reserve(sources.size());
    Problems refused;
    for (auto& s : sources) {
        if (s.size() > kJournalTextMax)
            refused.push_back("Path too long for the list of pending copies: " + Shortened(s));
        else
            changes.push_back({Change::Kind::Add, std::move(s), {}});
    }
    std::vector<std::string>().swap(sources); // emptied by the moves
    tell(refused);
    if (!changes.empty())
        submit(std::move(changes), false);
}

void Journal::journalRemove(const std::string& source) {
    if (!source.empty())
        submit({{Change::Kind::Remove, source, {}}}, m_writeBehind);
}

void Journal::journalRemoveSources(const std::vector<std::string>& sources) {
    std::vector<Change> changes;
    changes.reserve(sources.size());
    for (const auto& s : sources)
        if (!s.empty())
            changes.push_back({Change::Kind::Remove, s, {}});
    if (!changes.empty())
        submit(std::move(changes), false);
}

void Journal::journalClearAndSave() {
    // A clear is a user operation: it and everything queued before it go to disk now.
    submit({{Change::Kind::Clear, {}, {}}}, false);
}

void Journal::setWriteBehind(bool on) {
    Problems problems;
    {
        std::lock_guard guard(m_mutex);
        m_writeBehind = on;
        if (!on && m_writerOn) {
            requestSaveLocked();
            m_urgentSave = m_savesStarted + 1; // no longer behind: as if just made
        } else if (!on)
            flushLocked(problems);
    }
    tell(problems);
}

void Journal::flushIfDue() {
    Problems problems;
    {
        std::lock_guard guard(m_mutex);
        if (!m_pending.empty() && m_clock() - m_oldestPending >= writeBehindDelay()) {
            if (m_writerOn)
                requestSaveLocked();
            else
                flushLocked(problems);
        }
    }
    tell(problems);
}

void Journal::flush() {
    Problems problems;
    {
        std::unique_lock lock(m_mutex);
        if (m_writerOn) {
            requestSaveLocked();
            if (!onWriterThread()) // the problem handler on the writer cannot wait for itself
                waitForSaveLocked(lock, m_savesStarted + 1);
        }
        if (!m_writerOn)
            flushLocked(problems);
    }
    tell(problems);
}

void Journal::setBackgroundWriter(bool on) {
    std::unique_lock lock(m_mutex);
    if (on == m_writerOn)
        return;
    if (on) {
        m_writerOn = true;
        m_stopWriter = false;
        m_writer = std::thread([this] { writerLoop(); });
        return;
    }
    // The writer takes what is queued before it ends; what comes after that is written here.
    m_stopWriter = true;
    requestSaveLocked();
    lock.unlock();
    m_writer.join();
    lock.lock();
    m_writerOn = false;
    m_saveDone.notify_all();
    Problems problems;
    flushLocked(problems);
    lock.unlock();
    tell(problems);
}

bool Journal::backgroundWriter() const {
    std::lock_guard guard(m_mutex);
    return m_writerOn;
}

std::size_t Journal::pendingCount() const {
    std::lock_guard guard(m_mutex);
    return m_pending.size() + m_inFlight;
}

bool Journal::allSaved() const {
    std::lock_guard guard(m_mutex);
    return m_pending.empty() && m_inFlight == 0;
}

void Journal::submit(std::vector<Change> changes, bool deferred) {
    Problems problems;
    {
        std::lock_guard guard(m_mutex);
        if (m_pending.empty())
            m_oldestPending = m_clock();
        // Queued first, so the file sees every change in the order it was made, and a failed save
        // leaves all of them queued.
        if (m_pending.empty())
            m_pending = std::move(changes); // a long list is not copied
        else
            m_pending.insert(m_pending.end(), std::make_move_iterator(changes.begin()),
                             std::make_move_iterator(changes.end()));
        // A long wait is written now, as a change that could not wait.
        if (deferred && m_pending.size() >= kMaxWaitingChanges)
            deferred = false;
        if (!deferred && m_writerOn) {
            requestSaveLocked();
            m_urgentSave = m_savesStarted + 1; // the writer's next save takes it
        } else if (!deferred) {
            flushLocked(problems);
        }
    }
    tell(problems);
}

void Journal::flushLocked(Problems& problems) {
    if (m_pending.empty())
        return;
    if (apply(m_pending, true, problems))
        m_pending.clear();
    else // tried again at the next change or flush, and by flushIfDue() a write-behind delay from now
        m_oldestPending = m_clock();
}

void Journal::requestSaveLocked() {
    m_saveRequested = true;
    m_wakeWriter.notify_one();
}

void Journal::waitForSaveLocked(std::unique_lock<std::mutex>& lock, std::uint64_t save) {
    m_saveDone.wait(lock, [&] { return m_savesDone >= save || !m_writerOn; });
}

std::chrono::steady_clock::duration Journal::writeBehindDelay() const {
    // Each save reads and writes the whole file: a save a second of a large journal would make a
    // batch of N files cost N times N. Spaced by the file's size, saves write at most
    // kJournalWriteBehindRate bytes a second, and a batch costs time in proportion to its length.
    const std::chrono::duration<double> paced(static_cast<double>(m_fileBytes.load()) /
                                              kJournalWriteBehindRate);
    return std::max<std::chrono::steady_clock::duration>(
        kWriteBehindDelay, std::chrono::duration_cast<std::chrono::steady_clock::duration>(paced));
}

bool Journal::onWriterThread() const {
    return std::this_thread::get_id() == m_writerId.load();
}

void Journal::writerLoop() {
    m_writerId = std::this_thread::get_id();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wakeWriter.wait(lock, [&] { return m_saveRequested || m_stopWriter; });
        if (!m_saveRequested)
            break;
        m_saveRequested = false;
        // Everything queued so far goes into this one save.
        std::vector<Change> changes = std::move(m_pending);
        m_pending.clear();
        m_inFlight = changes.size();
        ++m_savesStarted;
        lock.unlock();

        Problems problems;
        const bool saved = changes.empty() || apply(changes, true, problems);
        lock.lock();
        if (!saved) {
            // Back in front of what was queued meanwhile, in order, for the next save.
            changes.insert(changes.end(), std::make_move_iterator(m_pending.begin()),
                           std::make_move_iterator(m_pending.end()));
            m_pending = std::move(changes);
            m_oldestPending = m_clock();
        }
        m_inFlight = 0;
        if (!problems.empty()) {
            // Told before the save counts as done, so that flush() returns with it told.
            lock.unlock();
            tell(problems);
            lock.lock();
        }
        ++m_savesDone;
        m_saveDone.notify_all();
    }
    m_writerId = std::thread::id{};
}

bool Journal::apply(const std::vector<Change>& changes, bool provesSaving, Problems& problems,
                    JournalRecord* loaded) {
    std::lock_guard fileGuard(m_fileMutex);
    FileLock lock(m_path + ".lock");
    if (loaded && lock.held()) // a load: the moment to clear up after saves a crash interrupted
        RemoveStaleTemporaries(m_path);
    Opened opened = openLocked(problems);
    const bool done = !opened.blocked && changeLocked(changes, provesSaving, opened, problems);
    // A load makes no change: what was read is handed over, not copied (a large journal would be
    // held twice).
    if (loaded)
        *loaded = std::move(opened.record);
    return done;
}

bool Journal::changeLocked(const std::vector<Change>& changes, bool provesSaving, Opened& opened,
                           Problems& problems) {
    bool changed = false;
    if (!changes.empty()) { // the editor's index would copy every source for nothing
        RecordEditor editor(opened.record);
        editor.reserveMore(std::size_t(std::count_if(
            changes.begin(), changes.end(), [](const Change& c) { return c.kind == Change::Kind::Add; })));
        for (const auto& c : changes) {
            switch (c.kind) {
            case Change::Kind::Add:
                editor.add(c.source, c.target);
                break;
            case Change::Kind::Rebind:
                editor.rebind(c.source, c.target);
                break;
            case Change::Kind::Remove:
                editor.remove(c.source);
                break;
            case Change::Kind::Clear:
                editor.clear();
                break;
            }
        }
        changed = editor.finish();
    }
    if ((changed || opened.mustSave) && !saveLocked(opened.record, opened, problems))
        return false;
    if (!opened.asideMessage.empty())
        problems.push_back(opened.asideMessage);
    m_asideLinked = false;
    // A load with changes still waiting proves nothing about saving them.
    if (provesSaving)
        m_failing = false;
    return true;
}

bool Journal::saveLocked(const JournalRecord& record, Opened& opened, Problems& problems) {
    const std::vector<std::uint8_t> bytes = EncodeJournal(record);
    std::string failure;
    if (bytes.size() > m_maxFileBytes) // never written: the next read would refuse it
        failure = "it would be larger (" + SizeText(bytes.size()) + ") than the " + SizeText(m_maxFileBytes) +
                  " read at most";
    else if (const IoResult replaced = ReplaceFileAtomically(m_path, bytes); !replaced)
        failure = ErrorText(replaced.error());
    if (failure.empty()) {
        m_fileBytes = std::max(m_fileBytes.load(), bytes.size());
        ++m_saves;
        return true;
    }
    // A journal moved aside goes back, so that nothing readable leaves its place unsaved.
    if (opened.aside.moved && ::rename(opened.aside.path.c_str(), m_path.c_str()) == 0)
        opened.asideMessage.clear();
    if (!opened.asideMessage.empty())
        problems.push_back(opened.asideMessage);
    failedLocked("Can't save the list of pending copies " + m_path + ": " + failure + " (will try again)",
                 problems);
    return false;
}

Journal::Opened Journal::openLocked(Problems& problems) {
    Opened opened;
    const JournalFile file = ReadJournalFile(m_path, m_maxFileBytes);
    m_fileBytes = file.bytes.size();
    switch (file.state) {
    case JournalFile::State::Missing:
        return opened;
    case JournalFile::State::TooLarge:
        // Not damage: every entry may be sound, so it is neither set aside nor replaced by a part.
        opened.record.intact = false;
        opened.blocked = true;
        failedLocked("The list of pending copies " + m_path + " is larger (" + SizeText(file.size) +
                         ") than the " + SizeText(m_maxFileBytes) +
                         " read at most; it is left as it is and changes to it are not saved",
                     problems);
        return opened;
    case JournalFile::State::NotAFile:
        opened.record.intact = false;
        opened.blocked = true;
        failedLocked("The list of pending copies " + m_path +
                         " is not a file; it is left as it is and changes to it are not saved",
                     problems);
        return opened;
    case JournalFile::State::Unreadable:
        opened.record.intact = false;
        if (Transient(file.error)) {
            opened.blocked = true;
            failedLocked("Can't read the list of pending copies " + m_path + ": " + ErrorText(file.error) +
                             " (will try again)",
                         problems);
            return opened;
        }
        break;
    case JournalFile::State::Read:
        opened.record = DecodeJournal(file.bytes);
        if (opened.record.intact)
            return opened;
        break;
    }
    keepAsideLocked(file.state == JournalFile::State::Read, file.error, opened, problems);
    return opened;
}

// Damaged (`read`: decoded in part) or unreadable (`error`): kept aside before anything replaces it.
void Journal::keepAsideLocked(bool read, int error, Opened& opened, Problems& problems) {
    struct stat st {};
    const bool known = ::stat(m_path.c_str(), &st) == 0;
    if (known && m_asideLinked && st.st_dev == m_asideDevice && st.st_ino == m_asideInode) {
        opened.mustSave = true; // linked aside and told already; its fresh save failed before
        return;
    }
    opened.aside = KeepAside(m_path);
    if (opened.aside.path.empty()) {
        const int asideError = errno;
        opened.blocked = true;
        failedLocked("The list of pending copies " + m_path + " is " +
                         (read ? "damaged" : "unreadable (" + ErrorText(error) + ")") +
                         " and can't be kept aside: " + ErrorText(asideError) +
                         "; it is left as it is (will try again)",
                     problems);
        return;
    }
    if (!opened.aside.moved && known) {
        m_asideLinked = true;
        m_asideDevice = st.st_dev;
        m_asideInode = st.st_ino;
    }
    opened.mustSave = true;
    opened.asideMessage =
        read ? "The list of pending copies " + m_path + " was damaged; it was kept as " + opened.aside.path
             : "The list of pending copies " + m_path + " could not be read (" + ErrorText(error) +
                   "); it was kept as " + opened.aside.path;
}

void Journal::failedLocked(std::string message, Problems& problems) {
    if (!m_failing)
        problems.push_back(std::move(message));
    m_failing = true;
}

void Journal::tell(const Problems& problems) const {
    if (problems.empty())
        return;
    ProblemHandler handler;
    {
        std::lock_guard guard(m_handlerMutex);
        handler = m_handler;
    }
    for (const auto& message : problems) {
        if (handler)
            handler(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    }
}

std::string DefaultJournalPath() {
    return PrivateProgramFolder("XDG_DATA_HOME", ".local/share") + "/transact.vxn";
}

} // namespace vxn
