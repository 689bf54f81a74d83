#pragma once

#include "engine/journal/journalrecord.h"
#include "platform/programinfo.h"
#include "platform/settingsstore.h"
#include "platform/shellenvironment.h"
#include "shell/commandline.h"

#include <QObject>

#include <memory>

class QIcon;
namespace vxn::gui {
class AppWindow;
class MainWindow;
class Prompt;
} // namespace vxn::gui
namespace vxn::platform {
class SendToShortcut;
}
namespace vxn {
class Journal;
}

namespace vxn::shell {

class SignalWatch;
class TrayIcon;

// The program's start and end around its one main window. start() runs the start-up (program
// values, first run, journal) and the window's load (options, command line, pending copies, tray,
// stacking, block size, default target, Send To check mark, dock mode, autostart). Closing the
// window in any way runs the shutdown: the tray icon goes, the options are saved, ended() is emitted.
// SIGTERM and SIGHUP close the window, so a session that ends or a `kill` shuts down the same way.
//
// It also owns the settings store and answers the window's option commands: each switch is applied
// and all options are saved; the Send To item creates or deletes the file managers' Send To entries.
class AppShell : public QObject {
    Q_OBJECT

  public:
    // `arguments`: the command line without the program's path, as the bytes of argv (paths are
    // bytes, not text). `prompt` answers the window's input boxes (null: the standard ones).
    AppShell(platform::ShellEnvironment env, QByteArrayList arguments, gui::Prompt* prompt = nullptr,
             QObject* parent = nullptr);
    // The same with arguments given as text.
    AppShell(platform::ShellEnvironment env, const QStringList& arguments, gui::Prompt* prompt = nullptr,
             QObject* parent = nullptr);
    ~AppShell() override;

    // Runs the start-up and the window's load; the window is shown when it returns.
    void start();

    // Writes every option key: the target folder field, the drive, the folder and the options as the
    // window holds them. Called by the option commands, at shutdown, and by the batch when it starts.
    // False when the store could not be written; the options in memory stay as they are.
    bool saveSettings();
    // Applies the stored option keys to the window (places, options, check marks).
    void loadSettings();
    // Sets the check mark of "Show 'Send To' icon" to whether the entry exists.
    void refreshSendToCheck();
    // A later start's command line, handed over while this one runs; relative paths are taken
    // against `currentFolder`. Send To paths are added as at a Send To start (on top, checked,
    // recorded, dock mode, and a copy starts with Autostart when none runs); a partial file's pending
    // copy goes to the top, checked. The window comes to the front either way.
    void receiveCommandLine(const QByteArrayList& arguments, const QByteArray& currentFolder);

    const platform::ProgramInfo& program() const { return m_program; }
    const CommandLine& commandLine() const { return m_commandLine; }
    // The window with all its controls, for tests; the shell itself uses it as an AppWindow.
    gui::MainWindow* window() const { return m_ownWindow.get(); }
    TrayIcon* trayIcon() const { return m_tray.get(); }
    platform::SettingsStore& settings() { return m_settings; }
    const platform::SendToShortcut& sendTo() const { return *m_sendTo; }
    vxn::Journal* journal() const { return m_journal.get(); }
    // The program's own icon (window, tray).
    static QIcon programIcon();
    // The default target folder: "newfiles" in the home folder.
    QString defaultTarget() const;

    // The program's exit status once ended() came: 0, or 1 when a copy had to be abandoned in a read
    // that never returned, or the journal could not be saved.
    int exitStatus() const { return m_exitStatus; }
    // True when a copy was left blocked in a read at shutdown: its thread cannot be joined, so the
    // program must end without running destructors (everything is saved by then).
    bool copyAbandoned() const { return m_copyAbandoned; }

  signals:
    // The main window exists and its load is about to run: the place to connect to it before the
    // command line, the restored copies and an autostart act on it.
    void windowCreated(gui::MainWindow* window);
    // The window was closed and the shutdown is done: the program ends now.
    void ended();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connectWindow();
    void restorePendingCopies();
    void applyStoredBlockSize();
    void sendToCommand(bool checked);
    void onOptionsChanged();
    void autostart();
    void pressCopyForSendTo(bool closeAfterBatch);
    bool continuePendingCopy(const QByteArray& partial);
    void bringForward();
    void shutdown();

    platform::ShellEnvironment m_env;
    QByteArrayList m_arguments;
    gui::Prompt* m_prompt;
    platform::ProgramInfo m_program;
    platform::SettingsStore m_settings;
    CommandLine m_commandLine;
    std::unique_ptr<platform::SendToShortcut> m_sendTo;
    std::unique_ptr<vxn::Journal> m_journal;
    vxn::JournalRecord m_pending; // the journal as loaded at start
    std::unique_ptr<gui::MainWindow> m_ownWindow;
    // The same window: everything the shell does with it goes through here.
    gui::AppWindow* m_window = nullptr;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<SignalWatch> m_signals;
    bool m_dockRequested = false;
    bool m_closeAfterBatch = false;
    bool m_ended = false;
    bool m_copyAbandoned = false;
    int m_exitStatus = 0;
};

} // namespace vxn::shell
