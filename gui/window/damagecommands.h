#pragma once

#include <QObject>
#include <QStringList>

namespace vxn::gui {

class MainWindow;
class WindowServices;

// "Retry damaged areas" and "Fill damaged areas from another copy..." (Actions > Advanced): the
// copies selected in the file pane that have a damage map beside them (NAME.vxmap) get their
// damaged areas read again, from the source the map names or from a second copy the user chooses.
class DamageCommands : public QObject {
    Q_OBJECT

  public:
    DamageCommands(MainWindow* window, WindowServices* services);

    // The selected files of the file pane that have a damage map, as full paths.
    QStringList selectedDamagedCopies() const;

    void retryDamagedAreas();
    void fillDamagedAreas();

  private:
    // Tells that nothing selected has a map; false then.
    bool anySelected(const QStringList& copies, const QString& title) const;

    MainWindow* m_window;
    WindowServices* m_services;
};

} // namespace vxn::gui
