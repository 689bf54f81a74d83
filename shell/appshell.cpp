#include "shell/appshell.h"

#include "engine/copy/blockpolicy.h"
#include "engine/journal/journal.h"
#include "gui/batch/batchcontroller.h"
#include "gui/batch/batchwindow.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/window/appwindow.h"
#include "gui/window/mainwindow.h"
#include "platform/sendtoshortcut.h"
#include "shell/signalwatch.h"
#include "shell/trayicon.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <utility>
#include <vector>

namespace vxn::shell {

namespace {

const QString kIconFile = QStringLiteral("vexanor.png");

// The program's icon file for the desktop entry: beside the program (build tree), else where the
// installation puts it.
QString IconPathFor(const QString& programFolder) {
    const QString beside = QDir(programFolder).filePath(kIconFile);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/vexanor/") + kIconFile);
    return QFileInfo::exists(installed) ? installed : QString();
}

QByteArrayList EncodeArguments(const QStringList& arguments) {
    QByteArrayList bytes;
    bytes.reserve(arguments.size());
    for (const QString& a : arguments)
        bytes.append(QFile::encodeName(a));
    return bytes;
}

// The status when a partial file named on the command line belongs to no pending copy.
QString NoPendingCopyText(const QByteArray& partial) {
    return AppShell::tr("No pending copy continues into %1").arg(QFile::decodeName(partial.trimmed()));
}

} // namespace

QIcon AppShell::programIcon() {
    return QIcon(QStringLiteral(":/vexanor.png"));
}

AppShell::AppShell(platform::ShellEnvironment env, QByteArrayList arguments, gui::Prompt* prompt,
                   QObject* parent)
    : QObject(parent), m_env(std::move(env)), m_arguments(std::move(arguments)), m_prompt(prompt),
      m_settings(m_env.settingsFile()) {}

AppShell::AppShell(platform::ShellEnvironment env, const QStringList& arguments, gui::Prompt* prompt,
                   QObject* parent)
    : AppShell(std::move(env), EncodeArguments(arguments), prompt, parent) {}

AppShell::~AppShell() {
    m_signals.reset();
    // The tray icon watches the window: it goes first.
    m_tray.reset();
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    m_ownWindow.reset();
}

QString AppShell::defaultTarget() const {
    return QDir(m_env.homeFolder).filePath(QStringLiteral("newfiles"));
}

void AppShell::start() {
    // Start-up: the program values, the first run, the journal, then the window.
    m_program = platform::ProgramInfo::fix(m_env);
    const QString appSettingFolder = m_settings.appFolder();
    m_sendTo = std::make_unique<platform::SendToShortcut>(m_env, IconPathFor(m_program.programFolder));
    m_journal = std::make_unique<vxn::Journal>(m_program.journalPath.toStdString());
    // Problems met before the window exists (a damaged journal set aside) are shown once it does.
    auto early = std::make_shared<QStringList>();
    m_journal->setProblemHandler(
        [early](const std::string& message) { early->append(QString::fromStdString(message)); });
    m_pending = m_journal->journalLoad();
    if (appSettingFolder.isEmpty()) {
        // Done once: a shortcut the user deletes later stays deleted. Failures are ignored.
        m_sendTo->create();
        m_settings.setAppFolder(m_program.programFolder);
    }

    m_journal->setProblemHandler({});
    m_ownWindow = std::make_unique<gui::MainWindow>(m_journal.get(), m_prompt);
    m_window = m_ownWindow.get();
    for (const QString& message : std::as_const(*early))
        m_window->reportJournalProblem(message);
    m_tray = std::make_unique<TrayIcon>(m_window, programIcon(), m_env.trayAvailable);
    m_window->installEventFilter(this);
    connectWindow();
    // From here on a termination signal closes the window like its close box: the batch stops, the
    // journal and the options are saved.
    m_signals = std::make_unique<SignalWatch>(std::initializer_list<int>{SIGTERM, SIGHUP});
    connect(m_signals.get(), &SignalWatch::received, m_window, &QWidget::close);
    emit windowCreated(m_ownWindow.get());

    // The window's load.
    loadSettings();

    m_commandLine = CommandLine::parse(m_arguments, CommandLine::currentFolder());
    m_closeAfterBatch = false;
    if (m_commandLine.startedFromSendTo) {
        const platform::WindowOptions& o = m_window->options();
        m_closeAfterBatch = o.autostart && o.autoclose;
        // Each path to the top, so they end up in the reverse of their command-line order; one
        // journal save for all of them.
        m_window->copyList()->addSources(m_commandLine.sendToPaths, 0,
                                         gui::CopyListModel::AddMode::AddCheckedAndRecord);
        if (!m_commandLine.sendToPaths.isEmpty())
            m_dockRequested = true;
    }

    restorePendingCopies();

    if (m_window->options().toTray)
        m_tray->trayAdd();
    if (m_window->options().onTop)
        m_window->setAlwaysOnTop(platform::OnTop::AsOption);
    applyStoredBlockSize();
    if (m_window->targetFolder().isEmpty())
        m_window->setTargetFolder(defaultTarget());
    m_window->useFlatButtons();
    refreshSendToCheck();

    m_window->show();
    if (m_dockRequested)
        m_window->setDockMode(true);
    m_dockRequested = false;

    autostart();
    m_closeAfterBatch = false;
}

void AppShell::connectWindow() {
    gui::AppWindow* w = m_window;
    connect(w, &gui::AppWindow::optionsChanged, this, &AppShell::onOptionsChanged);
    connect(w, &gui::AppWindow::blockSizeSaveRequested, this,
            [this](int size) { m_settings.setBlockSize(size); });
    connect(w, &gui::AppWindow::sendToSwitched, this, &AppShell::sendToCommand);
    // The options are saved as a batch starts, as they are at shutdown.
    connect(&w->batchSignals(), &gui::BatchController::started, this, [this] { saveSettings(); });
}

void AppShell::loadSettings() {
    platform::StoredSettings defaults;
    defaults.outpath = defaultTarget();
    // Setting the drive from a path selects the mount point that holds it.
    defaults.drive = m_env.homeFolder;
    defaults.dir = m_env.homeFolder;
    // Without a stored size the window keeps the size it starts with, its smallest.
    defaults.windowSize = m_window->standardSize();
    const platform::StoredSettings s = m_settings.loadSettings(defaults);
    m_window->setTargetFolder(s.outpath);
    // The drive first, so that the folder pane follows the stored drive and then the stored folder. A
    // drive or folder that is gone leaves the pane where it is.
    m_window->setDrive(s.drive);
    m_window->setFolder(s.dir);
    m_window->setOptions(s.options);
    m_window->setStandardSize(s.windowSize);
}

bool AppShell::saveSettings() {
    if (!m_window)
        return false;
    platform::StoredSettings s;
    s.outpath = m_window->targetFolder();
    s.drive = m_window->drive();
    s.dir = m_window->folder();
    s.options = m_window->options();
    s.windowSize = m_window->standardSize();
    return m_settings.saveSettings(s);
}

void AppShell::restorePendingCopies() {
    gui::CopyListModel* list = m_window->copyList();
    // Appended unchecked in journal order, each with the target its copy started with; a path already
    // on the list stays where it is. The loaded entries are handed over: only the count is needed
    // after this.
    const std::size_t restored = m_pending.entries.size();
    list->restoreJournalEntries(std::move(m_pending.entries));

    // Start-up messages never cover one shown before them (a damaged journal).
    const auto tell = [this](const QString& text) {
        if (m_ownWindow->statusLine()->text().isEmpty())
            static_cast<gui::BatchWindow*>(m_ownWindow.get())->showStatus(text);
    };

    const QByteArray wanted = m_commandLine.partialArgument.trimmed();
    if (!wanted.isEmpty() && !continuePendingCopy(wanted))
        tell(NoPendingCopyText(wanted));
    if (const int n = list->pendingCount(); n > 0)
        tell(tr("%1 pending: Actions > Check Pending Copies").arg(n));
    if (restored > 0)
        m_dockRequested = true;
    m_pending = {}; // needed only during the load
}

void AppShell::applyStoredBlockSize() {
    const auto size = vxn::ParseStoredBlockSize(m_settings.blockSizeText().toStdString());
    if (!size)
        return; // the start size stays
    const auto it = std::find(vxn::kBlockSizes.begin(), vxn::kBlockSizes.end(), *size);
    m_window->chooseBlockSize(int(it - vxn::kBlockSizes.begin()) + 1);
}

void AppShell::refreshSendToCheck() {
    m_window->setSendToChecked(m_sendTo->exists());
}

void AppShell::sendToCommand(bool checked) {
    // The item is checkable, so its mark has already flipped: a new mark asks for the entry, a
    // cleared one for its removal. The mark then shows what is really there.
    if (checked)
        m_sendTo->create();
    else
        m_sendTo->remove();
    refreshSendToCheck();
}

void AppShell::onOptionsChanged() {
    const bool toTray = m_window->options().toTray;
    if (toTray && !m_tray->isPresent())
        m_tray->trayAdd();
    else if (!toTray && m_tray->isPresent())
        m_tray->trayDelete();
    saveSettings();
}

void AppShell::autostart() {
    if (m_commandLine.startedFromSendTo)
        pressCopyForSendTo(m_closeAfterBatch);
}

void AppShell::pressCopyForSendTo(bool closeAfterBatch) {
    if (!m_window->options().autostart)
        return;
    // Only a press that starts a batch can end one; with nothing checked no batch runs, and a batch
    // the user starts later must not close the program.
    if (closeAfterBatch && m_window->copyList()->firstChecked())
        connect(&m_window->batchSignals(), &gui::BatchController::finished, m_window, &QWidget::close,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    m_window->pressCopy();
}

void AppShell::receiveCommandLine(const QByteArrayList& arguments, const QByteArray& currentFolder) {
    if (!m_window || m_ended)
        return;
    const CommandLine line = CommandLine::parse(arguments, currentFolder);
    bool copyNow = false;
    if (line.startedFromSendTo && !line.sendToPaths.isEmpty()) {
        m_window->copyList()->addSources(line.sendToPaths, 0,
                                         gui::CopyListModel::AddMode::AddCheckedAndRecord);
        m_window->setDockMode(true);
        // A batch that runs takes the new entries in its turn; pressing Copy now would stop it.
        copyNow = !m_window->batchSignals().running();
    } else if (!line.partialArgument.isEmpty()) {
        if (continuePendingCopy(line.partialArgument))
            m_window->setDockMode(true);
        else
            static_cast<gui::BatchWindow*>(m_ownWindow.get())
                ->showStatus(NoPendingCopyText(line.partialArgument));
    }
    bringForward();
    // Queued: the start that handed the paths over is answered first, whatever the copy then asks.
    if (copyNow) {
        const bool closeAfterBatch = m_window->options().autoclose;
        QTimer::singleShot(0, this, [this, closeAfterBatch] {
            if (!m_ended && !m_window->batchSignals().running())
                pressCopyForSendTo(closeAfterBatch);
        });
    }
}

bool AppShell::continuePendingCopy(const QByteArray& partial) {
    // The entries on the list with a target are the journal's pending copies of this run. The
    // partial file is named by the bytes of its path; only the ".vx" may come in any letter case.
    const QByteArray wantedTarget = partial.trimmed().chopped(3);
    gui::CopyListModel* list = m_window->copyList();
    QByteArrayList sources;
    for (int row = 0; row < list->count(); ++row)
        if (list->targetAt(row).trimmed() == wantedTarget)
            sources.append(list->sourceAt(row));
    for (const QByteArray& source : std::as_const(sources)) {
        list->removeEntry(list->idAt(list->rowOfSource(source)));
        list->add(source, 0, gui::CopyListModel::AddMode::AddOnly);
        // The copy goes on beside its partial file, whatever "Copy to" says.
        list->setTarget(list->idAt(0), wantedTarget);
        list->setChecked(list->idAt(0), true);
    }
    if (!sources.isEmpty())
        m_window->updateListSummary();
    return !sources.isEmpty();
}

void AppShell::bringForward() {
    if (m_window->isVisible() && m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    // Out of the tray when hidden there, then lifted above the others.
    m_tray->restoreFromTray();
    m_window->raise();
    m_window->activateWindow();
}

void AppShell::shutdown() {
    if (m_ended)
        return;
    m_ended = true;
    // A running copy stops first: its partial file and journal entry stay for the next start. A copy
    // stuck in a read that never returns is given up; what it completed is committed all the same.
    m_window->stopBatchAndWait();
    m_copyAbandoned = m_window->batchAbandoned();
    if (m_tray->isPresent())
        m_tray->trayDelete();
    saveSettings();
    const bool journalSaved = !m_journal || (m_journal->flush(), m_journal->allSaved());
    m_exitStatus = m_copyAbandoned || !journalSaved ? 1 : 0;
    emit ended();
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close)
        shutdown(); // an open conflict question is answered there as its close box does
    return QObject::eventFilter(watched, event);
}

} // namespace vxn::shell
