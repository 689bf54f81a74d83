#pragma once

#include <QDialog>

namespace vxn::platform {
class Launcher;
}
class QLabel;
class QLineEdit;
class QPushButton;

namespace vxn::gui {

class DialogRunner;

// "Map network drive": asks for a network location and mounts it. A location that cannot be
// mounted gets a message saying why, and the dialog stays open to correct it.
class MapDriveDialog : public QDialog {
    Q_OBJECT

  public:
    MapDriveDialog(platform::Launcher& launcher, DialogRunner& dialogs, QWidget* parent = nullptr);

    QLineEdit* locationField() const { return m_location; }
    QPushButton* okButton() const { return m_ok; }

    void accept() override;
    void reject() override;

  private:
    platform::Launcher& m_launcher;
    DialogRunner& m_dialogs;
    QLineEdit* m_location;
    QLabel* m_state;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_busy = false;
};

} // namespace vxn::gui
