#pragma once

#include "engine/queue/queueentry.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vxn::gui {

/// The copy list's folder rows: which entries are folders and how many files each holds, looked at
/// and counted once, when a row is first shown, by a few threads beside the window: the window never
/// waits for a large tree, nor for a share that stopped answering.
class FolderRows : public QObject {
    Q_OBJECT
  public:
    struct Info {
        bool folder = false;
        qint64 files = -1; ///< -1 while not counted
    };

    explicit FolderRows(QObject* parent = nullptr);
    ~FolderRows() override;

    /// What is known of the entry's source; the first ask starts the look (and a folder's count),
    /// whose results come with changed().
    Info infoFor(EntryId id, const QByteArray& source);
    /// What is known without a look; nothing before the first ask.
    std::optional<Info> known(EntryId id) const {
        const auto found = m_known.constFind(id);
        return found == m_known.constEnd() ? std::nullopt : std::optional<Info>(*found);
    }
    void forget(EntryId id) { m_known.remove(id); }
    void clear() { m_known.clear(); }

  signals:
    /// More is known of the entry `id`: that it is a folder, or its count.
    void changed(vxn::EntryId id);

  private:
    void setInfo(EntryId id, Info info);

    /// At most this many threads look at sources at once; a share that stopped answering holds one
    /// of them, and the rest go on with the other rows.
    static constexpr int kMaxLookers = 4;

    QHash<EntryId, Info> m_known;
    /// Shared with the looking threads: the rows still to be looked at, and whom to tell. They report
    /// only while it still names this object.
    struct Owner {
        std::mutex mutex;
        FolderRows* rows = nullptr;
        std::deque<std::pair<EntryId, std::string>> waiting; ///< newest last: looked at first
        int lookers = 0;
    };
    static void look(const std::shared_ptr<Owner>& owner);
    std::shared_ptr<Owner> m_owner;
};

} // namespace vxn::gui
