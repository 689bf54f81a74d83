#include "engine/copy/treecopy.h"

#include "engine/copy/copysession.h"
#include "engine/io/fileaccess.h"
#include "engine/io/paths.h"
#include "engine/io/targetlock.h"
#include "engine/queue/copyqueue.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vxn {
namespace {

std::string Resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

const char* SpecialKindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string LinkText(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

bool TargetInsideSource(const std::string& source, const std::string& target) {
    const std::string from = Resolved(source);
    std::string to = Resolved(target);
    if (to.empty()) {
        const std::string folder = Resolved(FolderOf(target));
        if (folder.empty())
            return false;
        to = WithTrailingSlash(folder) + FileNameOf(target);
    }
    return !from.empty() && (to == from || to.rfind(WithTrailingSlash(from), 0) == 0);
}

TreeCopy::TreeCopy(CopySession& session, std::string source, std::string target)
    : m_session(session), m_source(std::move(source)), m_target(std::move(target)) {
    while (m_target.size() > 1 && m_target.back() == '/')
        m_target.pop_back();
}

std::string TreeCopy::targetOf(const TreeWalk::Item& item) const {
    // The relative path starts with the root's own name, which the target replaces.
    const std::size_t slash = item.relative.find('/');
    return slash == std::string::npos ? m_target : m_target + item.relative.substr(slash);
}

void TreeCopy::missed(const std::string& line) {
    m_session.addReportLine(line);
    ++m_missed;
}

void TreeCopy::failed(const std::string& line) {
    missed(line);
    ++m_session.summaryCounts().failed;
}

FileOutcome TreeCopy::run() {
    FileOutcome outcome;
    if (TargetInsideSource(m_source, m_target)) {
        m_session.addReportLine("Can't copy a folder into itself: " + m_target + " is inside " + m_source);
        ++m_session.summaryCounts().failed;
        outcome.end = CopyEnd::Failed;
        outcome.why = CopyFailure::IntoItself;
        return outcome;
    }
    // Its files go by their paths below the folder it was sent from: "photos/2020/img.raw".
    m_session.nameFilesBelow(FolderOf(m_source), FolderOf(m_target));
    struct ByNameAgain {
        CopySession& session;
        ~ByNameAgain() { session.nameFilesBelow({}, {}); }
    } byNameAgain{m_session};
    // The files and bytes of the tree are counted beside the copy, for the batch's overall progress:
    // the copy starts at once, and the totals grow as the count goes.
    std::atomic<bool> counting{true};
    std::thread counter;
    try {
        counter = std::thread([this, &counting] { countFiles(counting); });
    } catch (const std::system_error&) { // no thread: the totals stay as the batch counted them
    }
    // A copy that ends stops the count only when the batch stops: otherwise the count, which walks
    // what the copy has just walked, is let finish, so the totals come out whole.
    struct CountEnds {
        CopySession& session;
        std::atomic<bool>& counting;
        std::thread& counter;
        ~CountEnds() {
            if (session.stopRequested())
                counting = false;
            if (counter.joinable())
                counter.join();
        }
    } countEnds{m_session, counting, counter};
    TreeWalk walk(m_source);
    while (const std::optional<TreeWalk::Item> item = walk.next()) {
        switch (item->kind) {
        case TreeWalk::Kind::Folder:
            if (!enterFolder(*item))
                walk.skip();
            break;
        case TreeWalk::Kind::FolderEnd:
            m_ended.push_back({targetOf(*item), item->info, !m_listingFailed});
            m_listingFailed = false;
            break;
        case TreeWalk::Kind::File:
            copyFile(*item);
            break;
        case TreeWalk::Kind::Link:
            copyLink(*item);
            break;
        case TreeWalk::Kind::Special:
            skipSpecial(*item);
            break;
        case TreeWalk::Kind::Unreadable:
            m_listingFailed = true; // its end follows at once: a folder made, not a folder copied
            failed("Can't read folder " + item->path + ": " + std::strerror(item->error));
            if (m_session.stopOnReadError())
                m_session.requestStop();
            break;
        case TreeWalk::Kind::Gone:
            failed(item->path + " is no longer there, skipping");
            break;
        }
        if (m_session.stopRequested())
            break;
    }
    // The files of the last folders get their names with their group's commit, and a name given
    // in a folder moves its time on: the folders' modes and times come after that.
    m_session.commitCompleted();
    for (const auto& folder : m_ended)
        endFolder(folder.target, folder.info, folder.whole);
    m_session.summaryCounts().folders += m_foldersMade;
    if (m_session.stopRequested()) {
        outcome.end = CopyEnd::Stopped;
    } else if (m_missed > 0) {
        outcome.end = CopyEnd::Failed;
        outcome.why = CopyFailure::PartOfTree;
    } else {
        outcome.end = CopyEnd::Copied;
    }
    return outcome;
}

void TreeCopy::countFiles(const std::atomic<bool>& counting) {
    TreeWalk count(m_source);
    BatchProgress& progress = m_session.batchProgress();
    while (counting.load(std::memory_order_relaxed)) {
        const std::optional<TreeWalk::Item> item = count.next();
        if (!item)
            break;
        if (item->kind == TreeWalk::Kind::File)
            progress.addFile(item->info.st_size);
    }
}

bool TreeCopy::enterFolder(const TreeWalk::Item& item) {
    const std::string target = targetOf(item);
    // Made private and writable first; the folder's own mode comes once its contents are in.
    if (::mkdir(target.c_str(), 0700) == 0)
        return true;
    const int error = errno;
    struct stat there {};
    if (error == EEXIST && ::lstat(target.c_str(), &there) == 0 && S_ISDIR(there.st_mode))
        return true;
    if (error == EEXIST)
        failed("Can't copy folder " + item.path + ": " + target + " is there and is not a folder, skipping!");
    else
        failed("Can't create folder " + target + ": " + std::strerror(error));
    return false;
}

void TreeCopy::endFolder(const std::string& target, const struct stat& info, bool whole) {
    // A claim file that a killed copy left goes with the next copy into its folder; where every
    // file was complete already, no copy came: it goes here, before the folder's time is set.
    RemoveUnusedClaimFile(target);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::chmod(target.c_str(), info.st_mode & 07777) != 0 ||
        ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        m_session.addReportLine("Can't keep the date and permissions of " + target + ": " +
                                std::strerror(errno));
        return;
    }
    if (whole)
        ++m_foldersMade;
}

void TreeCopy::copyFile(const TreeWalk::Item& item) {
    const std::string target = targetOf(item);
    BatchProgress& progress = m_session.batchProgress();
    progress.startFile(item.info.st_size);
    struct stat there {};
    if (::lstat(target.c_str(), &there) == 0) {
        if (S_ISDIR(there.st_mode)) {
            failed("Can't copy " + item.path + ": " + target + " is a folder, skipping!");
            progress.fileFinished(item.info.st_size, false, Clock::now());
            return;
        }
        // Complete from an earlier run: the same size and modification time as its source. A copy
        // killed between its rename and its journal record's removal left the record: it goes now.
        if (S_ISREG(there.st_mode) && there.st_size == item.info.st_size &&
            SameTime(there.st_mtim, item.info.st_mtim)) {
            if (m_session.startedBefore(item.path))
                m_session.queue().forgetCopy(item.path);
            ++m_session.summaryCounts().copied;
            progress.fileFinished(item.info.st_size, false, Clock::now());
            return;
        }
    }
    // The journal holds every started file of a tree with its target, as it holds the list's.
    m_session.queue().recordTarget(item.path, target, false);
    // The walk's look at the file is the copy's: a regular file, not followed, so the same as a stat.
    const FileOutcome outcome = m_session.copyOneFile(item.path, target, kNoEntry, InfoOf(item.info));
    if (outcome.end == CopyEnd::Failed || outcome.end == CopyEnd::Skipped)
        ++m_missed;
    if (outcome.end != CopyEnd::Stopped)
        progress.fileFinished(item.info.st_size, IsCopied(outcome.end), Clock::now());
}

void TreeCopy::copyLink(const TreeWalk::Item& item) {
    const std::string target = targetOf(item);
    const std::string text = LinkText(item.path);
    if (text.empty()) {
        failed("Can't read link " + item.path + ": " + std::strerror(errno));
        return;
    }
    if (::symlink(text.c_str(), target.c_str()) != 0) {
        const int error = errno;
        // The same link from an earlier run is already the copy.
        if (error != EEXIST || LinkText(target) != text) {
            missed("Can't make link " + target + ": " + std::strerror(error) + ", skipping!");
            ++m_session.summaryCounts().skipped;
            return;
        }
    }
    const struct timespec times[2] = {item.info.st_atim, item.info.st_mtim};
    (void)::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    ++m_session.summaryCounts().copied;
}

void TreeCopy::skipSpecial(const TreeWalk::Item& item) {
    // Left out by design, as the tree's copy promises: not a miss of the folder's.
    m_session.addReportLine(item.path + " is " + SpecialKindOf(item.info.st_mode) + ", skipping");
    ++m_session.summaryCounts().skipped;
}

} // namespace vxn
