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
    Info info;
    struct stat st {};
    info.folder = ::stat(source.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    m_known.insert(id, info);
    if (!info.folder)
        return info;
    try {
        std::thread([owner = m_owner, id, path = source.toStdString()] {
            qint64 files = 0;
            TreeWalk walk(path);
            while (const auto item = walk.next())
                files += item->kind == TreeWalk::Kind::File;
            std::lock_guard guard(owner->mutex);
            if (FolderRows* rows = owner->rows)
                QMetaObject::invokeMethod(
                    rows, [rows, id, files] { rows->setCount(id, files); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) { // no thread: the row goes without its count
    }
    return info;
}

void FolderRows::setCount(EntryId id, qint64 files) {
    const auto known = m_known.find(id);
    if (known == m_known.end())
        return; // the entry left the list meanwhile
    known->files = files;
    emit counted(id);
}

} // namespace vxn::gui
