#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vxn::platform {
class Launcher;
}

namespace vxn::gui {

class DialogRunner;

// What the window's small commands (help, launchers, context menu, folder choosing) use to reach
// the desktop: the launcher, the modal dialogs and the program's folder. Real ones by default;
// tests put their own in.
class WindowServices : public QObject {
    Q_OBJECT

  public:
    explicit WindowServices(QObject* parent = nullptr);
    ~WindowServices() override;

    platform::Launcher& launcher() const { return *m_launcher; }
    DialogRunner& dialogs() const { return *m_dialogs; }
    // The folder of the running program (AppFolder), without a trailing separator.
    QString programFolder() const { return m_programFolder; }

    // Not owned; null puts the real one back.
    void setLauncher(platform::Launcher* launcher);
    void setDialogs(DialogRunner* dialogs);
    void setProgramFolder(const QString& folder);

  private:
    std::unique_ptr<platform::Launcher> m_ownLauncher;
    std::unique_ptr<DialogRunner> m_ownDialogs;
    platform::Launcher* m_launcher;
    DialogRunner* m_dialogs;
    QString m_programFolder;
};

} // namespace vxn::gui
