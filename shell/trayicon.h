#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

namespace vxn {
struct BatchSummary;
}
namespace vxn::gui {
class AppWindow;
}

namespace vxn::shell {

// The icon in the desktop's notification area while "Minimize to tray" is on. While it is up,
// minimising the main window hides it, and releasing the left or right button over the icon brings
// the window back in front. Its tip reads "Vexanor", or during a copy the file and how far it got.
// A batch that ends while the window is hidden says what it did in a message from the icon.
//
// On a desktop without a notification area the icon cannot be seen, so minimising leaves the window
// on the taskbar instead of hiding it where nothing could bring it back.
class TrayIcon : public QObject {
    Q_OBJECT

  public:
    // `trayAvailable` tells whether the desktop has a notification area right now.
    TrayIcon(gui::AppWindow* window, const QIcon& icon, std::function<bool()> trayAvailable,
             QObject* parent = nullptr);
    ~TrayIcon() override;

    // Puts the icon up with the tip "Vexanor".
    void trayAdd();
    // Takes the icon down.
    void trayDelete();
    bool isPresent() const { return m_present; }
    // The tip as shown.
    QString tip() const;
    QSystemTrayIcon* systemTrayIcon() const { return m_icon; }

    // The first characters of `text` that fit the tip (never half of a surrogate pair).
    static QString cutTip(const QString& text);

  public slots:
    // The copy's progress text ("path - N %"), or "Vexanor" after a batch. Does nothing while the
    // icon is not up.
    void setCopyTip(const QString& text);
    // Shows the window in normal state if it is hidden and brings it to the front.
    void restoreFromTray();
    // The batch's summary as a message from the icon, when the icon is up and the window hidden
    // (nobody would see the status line); a warning when files failed.
    void showBatchSummary(const vxn::BatchSummary& summary);

  signals:
    // A message went out from the icon.
    void messageShown(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<gui::AppWindow> m_window;
    QSystemTrayIcon* m_icon;
    std::function<bool()> m_trayAvailable;
    bool m_present = false;
    bool m_restoringWindow = false;
};

} // namespace vxn::shell
