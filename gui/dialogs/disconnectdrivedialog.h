#pragma once

#include <QDialog>

namespace vxn::platform {
class Launcher;
}
class QListWidget;
class QPushButton;

namespace vxn::gui {

class DialogRunner;

// "Disconnect network drive": lists the mounted network locations and unmounts the chosen one.
class DisconnectDriveDialog : public QDialog {
    Q_OBJECT

  public:
    DisconnectDriveDialog(platform::Launcher& launcher, DialogRunner& dialogs, QWidget* parent = nullptr);

    QListWidget* locations() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }

    void accept() override;
    void reject() override;

  private:
    platform::Launcher& m_launcher;
    DialogRunner& m_dialogs;
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_busy = false;
};

} // namespace vxn::gui
