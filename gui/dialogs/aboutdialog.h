#pragma once

#include <QDialog>

namespace vxn::platform {
class Launcher;
}
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vxn::gui {

class DialogRunner;

// The about box: product name, version, notice, the maker's web site and support address (each
// opened by a click), a legal warning and the "System Info..." button.
class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    AboutDialog(platform::Launcher& launcher, DialogRunner& dialogs, const QString& versionText,
                QWidget* parent = nullptr);

    static QString webSite();
    static QString supportEmail();

    QLabel* webLink() const { return m_web; }
    QLabel* mailLink() const { return m_mail; }
    QPlainTextEdit* warning() const { return m_warning; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* sysInfoButton() const { return m_sysInfo; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void startSystemInfo();

    platform::Launcher& m_launcher;
    DialogRunner& m_dialogs;
    QLabel* m_web;
    QLabel* m_mail;
    QPlainTextEdit* m_warning;
    QPushButton* m_ok;
    QPushButton* m_sysInfo;
};

} // namespace vxn::gui
