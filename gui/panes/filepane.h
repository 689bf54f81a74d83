#pragma once

#include <QListWidget>
#include <QStringList>

#include <optional>

namespace vxn::gui {

class FolderWatch;
class PathProbe;

// The file pane (File1): the files of one folder, several selectable at once. A click or Space
// toggles one entry. Hidden files (names starting with ".") and system files (FIFOs, sockets,
// devices) are listed only when their filters are on. The pane follows changes on disk.
//
// Folders are read on a worker (see PathProbe): a folder on a mount that does not answer in time
// leaves the pane as it was, and is shown when its answer comes if nothing else was asked meanwhile.
// Names come from Qt's listing as text, so a name that is not valid UTF-8 cannot be told exactly.
class FilePane : public QListWidget {
    Q_OBJECT

  public:
    explicit FilePane(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Lists another folder; a folder that cannot be read leaves the pane as it was and returns false.
    bool setPath(const QString& path);
    // Lists the folder again, keeping the selection and the focus entry by name. Returns false (and
    // changes nothing) when the folder can no longer be read.
    bool refresh();

    int listCount() const { return count(); }
    // The file name of entry i, without folder.
    QString list(int i) const;
    // The entry with the focus, -1 when there is none.
    int listIndex() const;
    // The name of the entry with the focus, empty when there is none.
    QString fileName() const;
    bool isSelected(int i) const;
    void setSelected(int i, bool selected);
    QList<int> selectedRows() const;
    void setRowsSelected(const QList<int>& rows, bool selected);
    void invertSelection();
    QStringList names() const;

    bool showHidden() const { return m_showHidden; }
    bool showSystem() const { return m_showSystem; }
    void setShowHidden(bool on);
    void setShowSystem(bool on);

  signals:
    // The folder listed changed (PathChange).
    void pathChanged(const QString& path);
    // The user clicked an entry (Click).
    void entryClicked();

  protected:
    bool viewportEvent(QEvent* event) override;

  private:
    // The file names of `path`, or nothing when it cannot be read or did not answer in time.
    std::optional<QStringList> readFolder(const QString& path);
    void arrived(const QString& path, const QVariant& names);
    void fill(const QStringList& names, const QStringList& selectedNames, const QString& currentName);
    void watch(const QString& path);

    QString m_path;
    bool m_showHidden = true;
    bool m_showSystem = true;
    QString m_wanted; // the folder last asked for, so a late answer for an older one is dropped
    FolderWatch* m_watch;
    PathProbe* m_probe;
};

} // namespace vxn::gui
