#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace vxn::gui {

// The change-directory dialog: one field for a folder, typed as a full path or relative to the
// folder pane's current folder. "Ok" hands the typed text to `apply`; the dialog knows nothing of
// the panes.
class ChangeDirectoryDialog : public QDialog {
    Q_OBJECT

  public:
    using Apply = std::function<void(const QString& typed)>;

    ChangeDirectoryDialog(Apply apply, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Apply m_apply;
    QLineEdit* m_field;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace vxn::gui
