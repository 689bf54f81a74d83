#pragma once

#include <QListWidget>

#include <optional>

namespace vxn::gui {

class FolderWatch;
class PathProbe;

// The folder pane (Dir1): the current folder's ancestors from the root down, the current folder
// itself, then its subfolders. Enter, Space or a double click opens the highlighted folder. The pane
// follows subfolders created or removed on disk.
//
// Folders are read on a worker (see PathProbe): a folder on a mount that does not answer leaves the
// pane where it was, and should the answer come later while nothing else was asked meanwhile, the
// pane moves there then (listedLate).
class FolderPane : public QListWidget {
    Q_OBJECT

  public:
    explicit FolderPane(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Moves to another folder; one that does not exist or cannot be listed leaves the pane as it was
    // and returns false.
    bool setPath(const QString& path);
    // Lists the current folder again; false (and no change) when it can no longer be listed.
    bool refresh();

    // Full path of entry i.
    QString list(int i) const;
    // The highlighted entry.
    int listIndex() const;
    // Opens the highlighted folder; nothing happens when it is the current folder or has gone.
    void openHighlighted();
    // The subfolder the user highlighted without opening it, or an empty string when the highlight
    // is on the current folder or one of its ancestors (rows that only take the pane there).
    QString highlightedSubfolder() const;

    bool showHidden() const { return m_showHidden; }
    // Whether folders whose names start with "." are listed.
    void setShowHidden(bool on);

  signals:
    // The current folder changed (Change).
    void pathChanged(const QString& path);
    // A folder that did not answer in time was shown after all (after pathChanged).
    void listedLate(const QString& path);

  private:
    // The subfolder names of `path`, or nothing when it cannot be listed or did not answer in time.
    std::optional<QStringList> readSubfolders(const QString& path);
    void arrived(const QString& path, const QVariant& names);
    void fill(const QString& path, const QStringList& subfolders, const QString& highlighted);

    QString m_path;
    QString m_wanted; // the folder last asked for, so a late answer for an older one is dropped
    bool m_showHidden = false;
    FolderWatch* m_watch;
    PathProbe* m_probe;
};

} // namespace vxn::gui
