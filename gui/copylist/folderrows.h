#pragma once

#include "engine/queue/queueentry.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <memory>
#include <mutex>
#include <optional>

namespace vxn::gui {

/// The copy list's folder rows: which entries are folders (looked at once, when a row is first
/// shown) and how many files each holds, counted once on a thread of its own so that the window
/// never waits for a large tree.
class FolderRows : public QObject {
    Q_OBJECT
  public:
    struct Info {
        bool folder = false;
        qint64 files = -1; ///< -1 while not counted
    };

    explicit FolderRows(QObject* parent = nullptr);
    ~FolderRows() override;

    /// What is known of the entry's source; the first ask looks at it, and starts a folder's count.
    Info infoFor(EntryId id, const QByteArray& source);
    /// What is known without a look; nothing before the first ask.
    std::optional<Info> known(EntryId id) const {
        const auto found = m_known.constFind(id);
        return found == m_known.constEnd() ? std::nullopt : std::optional<Info>(*found);
    }
    void forget(EntryId id) { m_known.remove(id); }
    void clear() { m_known.clear(); }

  signals:
    /// The folder of the entry `id` has been counted.
    void counted(vxn::EntryId id);

  private:
    void setCount(EntryId id, qint64 files);

    QHash<EntryId, Info> m_known;
    /// Shared with the counting threads: they report only while it still names this object.
    struct Owner {
        std::mutex mutex;
        FolderRows* rows = nullptr;
    };
    std::shared_ptr<Owner> m_owner;
};

} // namespace vxn::gui
