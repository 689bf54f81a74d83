#include "appshell.h"

#include "batchcontroller.h"

#include "sendtoshortcut.h"
#include "trayicon.h"

#include "copylistmodel.h"
#include "mainwindow.h"

#include "engine/blockpolicy.h"
#include "engine/journal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPushButton>

#include <algorithm>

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

// A flat face with a thin frame instead of the raised look; the buttons stay tab stops.
void UseFlatLook(QPushButton* button) {
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid palette(shadow); background: palette(button); padding: 2px; }"
        "QPushButton:focus { border: 1px solid palette(highlight); }"
        "QPushButton:pressed { background: palette(mid); }"
        "QPushButton:disabled { color: palette(mid); border-color: palette(mid); }"));
}

} // namespace

QIcon AppShell::ProgramIcon() {
    return QIcon(QStringLiteral(":/vexanor.png"));
}

AppShell::AppShell(ShellEnvironment env, QStringList arguments, Prompt* prompt, QObject* parent)
    : QObject(parent), m_env(std::move(env)), m_arguments(std::move(arguments)), m_prompt(prompt),
      m_settings(m_env.settingsFile()) {}

AppShell::~AppShell() {
    // The tray icon watches the window: it goes first.
    m_tray.reset();
    if (m_window)
        m_window->removeEventFilter(this);
    m_window.reset();
}

QString AppShell::defaultTarget() const {
    return QDir(m_env.homeFolder).filePath(QStringLiteral("newfiles"));
}

void AppShell::start() {
    // Start-up: the program values, the first run, the journal, then the window.
    m_program = ProgramInfo::Fix(m_env);
    const QString appSettingFolder = m_settings.appFolder();
    m_sendTo = std::make_unique<SendToShortcut>(m_env.sendToFolder(), m_env.programPath,
                                                IconPathFor(m_program.programFolder));
    m_journal = std::make_unique<vxn::Journal>(m_program.journalPath.toStdString());
    m_pending = m_journal->JournalLoad();
    if (appSettingFolder.isEmpty()) {
        // Done once: a shortcut the user deletes later stays deleted. Failures are ignored.
        m_sendTo->create();
        m_settings.setAppFolder(m_program.programFolder);
    }

    m_window = std::make_unique<MainWindow>(m_journal.get(), m_prompt);
    m_tray = std::make_unique<TrayIcon>(m_window.get(), ProgramIcon(), m_env.trayAvailable);
    m_window->installEventFilter(this);
    connectWindow();
    emit windowCreated(m_window.get());

    // The window's load.
    LoadSettings();

    m_commandLine = CommandLine::Parse(m_arguments, QDir::currentPath());
    m_closeAfterBatch = false;
    if (m_commandLine.startedFromSendTo) {
        const WindowOptions& o = m_window->options();
        m_closeAfterBatch = o.autostart && o.autoclose;
        // Each path to the top, so they end up in the reverse of their command-line order.
        for (const QString& path : m_commandLine.sendToPaths) {
            m_window->AddToCopyList(path, 0, CopyListModel::AddMode::AddCheckedAndRecord);
            m_dockRequested = true;
        }
    }

    RestorePendingCopies();

    if (m_window->options().toTray)
        m_tray->TrayAdd();
    if (m_window->options().onTop)
        m_window->ontopf(0);
    ApplyStoredBlockSize();
    if (m_window->targetFolder().isEmpty())
        m_window->setTargetFolder(defaultTarget());
    UseFlatLook(m_window->copyButton());
    UseFlatLook(m_window->addButton());
    RefreshSendToCheck();

    m_window->show();
    if (m_dockRequested)
        m_window->dockable(true);
    m_dockRequested = false;

    Autostart();
    m_closeAfterBatch = false;
}

void AppShell::connectWindow() {
    MainWindow* w = m_window.get();
    connect(w, &MainWindow::optionsChanged, this, &AppShell::onOptionsChanged);
    connect(w, &MainWindow::blockSizeSaveRequested, this, [this](int size) { m_settings.setBlockSize(size); });
    connect(w->menus().mnuST, &QAction::triggered, this, &AppShell::SendToCommand);
    connect(w, &MainWindow::batchFinished, m_tray.get(), [this] { m_tray->setCopyTip(QStringLiteral("Vexanor")); });
    connect(w, &MainWindow::batchStarted, this, [this] { SaveSettings(); });
    connect(w, &MainWindow::trayTipChanged, m_tray.get(), &TrayIcon::setCopyTip);
}

void AppShell::LoadSettings() {
    StoredSettings defaults;
    defaults.outpath = defaultTarget();
    // Setting the drive from a path selects the mount point that holds it.
    defaults.drive = m_env.homeFolder;
    defaults.dir = m_env.homeFolder;
    const StoredSettings s = m_settings.LoadSettings(defaults);
    m_window->setTargetFolder(s.outpath);
    // The drive first, so that the folder pane follows the stored drive and then the stored folder. A
    // drive or folder that is gone leaves the pane where it is.
    m_window->setDrive(s.drive);
    m_window->setFolder(s.dir);
    m_window->setOptions(s.options);
}

bool AppShell::SaveSettings() {
    if (!m_window)
        return false;
    StoredSettings s;
    s.outpath = m_window->targetFolder();
    s.drive = m_window->drive();
    s.dir = m_window->folder();
    s.options = m_window->options();
    return m_settings.SaveSettings(s);
}

void AppShell::RestorePendingCopies() {
    CopyListModel* list = m_window->copyList();
    QStringList sources;
    sources.reserve(qsizetype(m_pending.entries.size()));
    for (const vxn::JournalEntry& e : m_pending.entries)
        sources.append(QString::fromStdString(e.source));
    // Appended unchecked in journal order; a path already on the list stays where it is.
    list->addPaths(sources, -1, CopyListModel::AddMode::AddOnly);

    const QString wanted = m_commandLine.partialArgument.trimmed().toLower();
    if (!wanted.isEmpty()) {
        for (const vxn::JournalEntry& e : m_pending.entries) {
            const QString partial = QString::fromStdString(e.target) + QStringLiteral(".vx");
            if (partial.trimmed().toLower() != wanted)
                continue;
            // The entry is looked up by its path rather than counted: a journal source that was already
            // on the list added no row, and a count would then point at the wrong entry.
            const QString source = QString::fromStdString(e.source);
            const QStringList texts = list->texts();
            const auto found = std::find_if(texts.cbegin(), texts.cend(), [&source](const QString& t) {
                return t.compare(source, Qt::CaseInsensitive) == 0;
            });
            if (found == texts.cend())
                continue;
            list->removeEntry(list->idAt(int(found - texts.cbegin())));
            list->add(source, 0, CopyListModel::AddMode::AddOnly);
            list->setChecked(list->idAt(0), true);
            m_window->UpdateListSummary();
        }
    }
    if (!m_pending.entries.empty())
        m_dockRequested = true;
    m_pending = {}; // needed only during the load
}

void AppShell::ApplyStoredBlockSize() {
    const auto size = vxn::ParseStoredBlockSize(m_settings.blockSizeText().toStdString());
    if (!size)
        return; // the start size stays
    const auto it = std::find(vxn::kBlockSizes.begin(), vxn::kBlockSizes.end(), *size);
    m_window->chooseBlockSize(int(it - vxn::kBlockSizes.begin()) + 1);
}

void AppShell::RefreshSendToCheck() {
    m_window->menus().mnuST->setChecked(m_sendTo->exists());
}

void AppShell::SendToCommand() {
    // The item is checkable, so its mark has already flipped; the command acts on the mark it had.
    const bool wasChecked = !m_window->menus().mnuST->isChecked();
    if (!wasChecked)
        m_sendTo->create();
    else
        m_sendTo->remove();
    RefreshSendToCheck();
}

void AppShell::onOptionsChanged() {
    const bool toTray = m_window->options().toTray;
    if (toTray && !m_tray->isPresent())
        m_tray->TrayAdd();
    else if (!toTray && m_tray->isPresent())
        m_tray->TrayDelete();
    SaveSettings();
}

void AppShell::Autostart() {
    if (!m_commandLine.startedFromSendTo || !m_window->options().autostart)
        return;
    // Only a press that starts a batch can end one; with nothing checked no batch runs, and a batch
    // the user starts later must not close the program.
    if (m_closeAfterBatch && m_window->copyList()->firstChecked())
        connect(m_window.get(), &MainWindow::batchFinished, m_window.get(), &QWidget::close,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    m_window->copyButton()->click();
}

void AppShell::Shutdown() {
    if (m_ended)
        return;
    m_ended = true;
    // A running copy stops first: its partial file and journal entry stay for the next start.
    m_window->batch()->stopAndWait();
    if (m_tray->isPresent())
        m_tray->TrayDelete();
    SaveSettings();
    emit ended();
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.get() && event->type() == QEvent::Close)
        Shutdown();
    return QObject::eventFilter(watched, event);
}
