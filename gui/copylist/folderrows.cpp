#include "gui/copylist/folderrows.h"

#include "engine/copy/treewalk.h"

#include <QMetaObject>

#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace vxn::gui {

FolderRows::FolderRows(QObject* parent) : QObject(parent), m_owner(std::make_shared<Owner>()) {
    m_owner->rows = this;
}

FolderRows::~FolderRows() {
    std::lock_guard guard(m_owner->mutex);
    m_owner->rows = nullptr;
}

FolderRows::Info FolderRows::infoFor(EntryId id, const QByteArray& source) {
    if (const auto known = m_known.constFind(id); known != m_known.constEnd())
        return *known;
    // Not known yet: queued for a looking thread. The rows shown last are looked at first, so a
    // scroll through a long list does not wait behind the rows scrolled past.
    m_known.insert(id, Info{});
    std::lock_guard guard(m_owner->mutex);
    m_owner->waiting.emplace_back(id, source.toStdString());
    if (m_owner->lookers < kMaxLookers) {
        try {
            std::thread([owner = m_owner] { look(owner); }).detach();
            ++m_owner->lookers;
        } catch (const std::system_error&) { // no thread now: a running one, or the next row's, takes it
        }
    }
    return Info{};
}

void FolderRows::look(const std::shared_ptr<Owner>& owner) {
    std::unique_lock lock(owner->mutex);
    while (!owner->waiting.empty() && owner->rows) {
        const EntryId id = owner->waiting.back().first;
        const std::string path = std::move(owner->waiting.back().second);
        owner->waiting.pop_back();
        lock.unlock();
        const auto tell = [&](bool folder, qint64 files) {
            std::lock_guard guard(owner->mutex);
            if (FolderRows* rows = owner->rows)
                QMetaObject::invokeMethod(
                    rows,
                    [rows, id, folder, files] {
                        rows->setInfo(id, {folder, files});
                    },
                    Qt::QueuedConnection);
        };
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            tell(true, -1); // the mark first: a large tree's count takes its time
            qint64 files = 0;
            TreeWalk walk(path);
            while (const auto item = walk.next())
                files += item->kind == TreeWalk::Kind::File;
            tell(true, files);
        }
        lock.lock();
    }
    --owner->lookers;
}

void FolderRows::setInfo(EntryId id, Info info) {
    const auto known = m_known.find(id);
    if (known == m_known.end())
        return; // the entry left the list meanwhile
    *known = info;
    emit changed(id);
}

} // namespace vxn::gui
