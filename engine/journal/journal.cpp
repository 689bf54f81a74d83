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

// Queued per-file updates of a batch reach the disk at most this late.
constexpr auto kWriteBehindDelay = std::chrono::seconds(1);
// The largest real journal is a few MB; a bigger file is not a journal and is not read further.
constexpr std::size_t kMaxJournalBytes = std::size_t{256} << 20;

std::string ErrorText(int error) {
    return std::strerror(error);
}

// What reading the journal file found.
struct JournalFile {
    enum class State { Missing, Read, NotAFile, Unreadable } state = State::Missing;
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    int error = 0;
};

JournalFile ReadJournalFile(const std::string& path) {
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
    file.state = JournalFile::State::Read;
    file.bytes.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), kMaxJournalBytes));
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t room = kMaxJournalBytes - file.bytes.size();
        const ssize_t n = ::read(fd.get(), chunk, std::min(sizeof chunk, room + 1));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            file.state = JournalFile::State::Unreadable;
            file.error = errno;
            break;
        }
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > room) {
            file.bytes.insert(file.bytes.end(), chunk, chunk + room);
            file.tooLarge = true;
            break;
        }
        file.bytes.insert(file.bytes.end(), chunk, chunk + n);
    }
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
            SyncFolderOf(name);
            return {name, false};
        }
        error = errno;
        if (error == EEXIST)
            continue;
        // No hard link here (a file system without them, or a protected file): move the journal.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolderOf(name);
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
                SyncFolderOf(name);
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

    void add(const std::string& source, const std::string& target) {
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

    void remove(const std::string& source) {
        if (source.empty())
            return;
        const auto found = m_index.find(JournalKey(source));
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
    void reindex() {
        m_alive.assign(m_record.entries.size(), true);
        for (std::size_t i = 0; i < m_record.entries.size(); ++i)
            m_index.emplace(JournalKey(m_record.entries[i].source), i); // the first of duplicates wins
    }

    JournalRecord& m_record;
    std::unordered_map<std::string, std::size_t> m_index;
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

Journal::Journal(std::string path) : m_path(std::move(path)) {}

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
    submit({{Change::Kind::Add, source, target}}, m_writeBehind);
    return true;
}

void Journal::journalAddSources(const std::vector<std::string>& sources) {
    std::vector<Change> changes;
    changes.reserve(sources.size());
    Problems refused;
    for (const auto& s : sources) {
        if (s.size() > kJournalTextMax)
            refused.push_back("Path too long for the list of pending copies: " + Shortened(s));
        else
            changes.push_back({Change::Kind::Add, s, {}});
    }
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
        if (!m_pending.empty() && std::chrono::steady_clock::now() - m_oldestPending >= kWriteBehindDelay) {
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
            m_oldestPending = std::chrono::steady_clock::now();
        // Queued first, so the file sees every change in the order it was made, and a failed save
        // leaves all of them queued.
        m_pending.insert(m_pending.end(), std::make_move_iterator(changes.begin()),
                         std::make_move_iterator(changes.end()));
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
        m_oldestPending = std::chrono::steady_clock::now();
}

void Journal::requestSaveLocked() {
    m_saveRequested = true;
    m_wakeWriter.notify_one();
}

void Journal::waitForSaveLocked(std::unique_lock<std::mutex>& lock, std::uint64_t save) {
    m_saveDone.wait(lock, [&] { return m_savesDone >= save || !m_writerOn; });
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
            m_oldestPending = std::chrono::steady_clock::now();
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
    if (loaded)
        *loaded = opened.record;
    if (opened.blocked)
        return false;

    JournalRecord& record = opened.record;
    RecordEditor editor(record);
    for (const auto& c : changes) {
        switch (c.kind) {
        case Change::Kind::Add:
            editor.add(c.source, c.target);
            break;
        case Change::Kind::Remove:
            editor.remove(c.source);
            break;
        case Change::Kind::Clear:
            editor.clear();
            break;
        }
    }
    const bool changed = editor.finish();
    if (changed || opened.mustSave) {
        if (!ReplaceFileAtomically(m_path, EncodeJournal(record))) {
            const int error = errno;
            // A journal moved aside goes back, so that nothing readable leaves its place unsaved.
            if (opened.aside.moved && ::rename(opened.aside.path.c_str(), m_path.c_str()) == 0)
                opened.asideMessage.clear();
            if (!opened.asideMessage.empty())
                problems.push_back(opened.asideMessage);
            failedLocked("Can't save the list of pending copies " + m_path + ": " + ErrorText(error) +
                             " (will try again)",
                         problems);
            return false;
        }
        ++m_saves;
    }
    if (!opened.asideMessage.empty())
        problems.push_back(opened.asideMessage);
    m_asideLinked = false;
    // A load with changes still waiting proves nothing about saving them.
    if (provesSaving)
        m_failing = false;
    return true;
}

Journal::Opened Journal::openLocked(Problems& problems) {
    Opened opened;
    const JournalFile file = ReadJournalFile(m_path);
    switch (file.state) {
    case JournalFile::State::Missing:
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
        if (file.tooLarge)
            opened.record.intact = false;
        if (opened.record.intact)
            return opened;
        break;
    }

    // Damaged or unreadable: kept aside before anything replaces it.
    struct stat st {};
    const bool known = ::stat(m_path.c_str(), &st) == 0;
    if (known && m_asideLinked && st.st_dev == m_asideDevice && st.st_ino == m_asideInode) {
        opened.mustSave = true; // linked aside and told already; its fresh save failed before
        return opened;
    }
    opened.aside = KeepAside(m_path);
    if (opened.aside.path.empty()) {
        const int error = errno;
        opened.blocked = true;
        failedLocked(
            "The list of pending copies " + m_path + " is " +
                (file.state == JournalFile::State::Read ? "damaged"
                                                        : "unreadable (" + ErrorText(file.error) + ")") +
                " and can't be kept aside: " + ErrorText(error) + "; it is left as it is (will try again)",
            problems);
        return opened;
    }
    if (!opened.aside.moved && known) {
        m_asideLinked = true;
        m_asideDevice = st.st_dev;
        m_asideInode = st.st_ino;
    }
    opened.mustSave = true;
    opened.asideMessage =
        file.state == JournalFile::State::Read
            ? "The list of pending copies " + m_path + " was damaged; it was kept as " + opened.aside.path
            : "The list of pending copies " + m_path + " could not be read (" + ErrorText(file.error) +
                  "); it was kept as " + opened.aside.path;
    return opened;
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
