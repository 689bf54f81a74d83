#include "gui/window/mainwindow.h"

#include "engine/copy/blockpolicy.h"
#include "engine/io/paths.h"
#include "engine/journal/journal.h"
#include "gui/batch/batchcontroller.h"
#include "gui/batch/progressstrip.h"
#include "gui/copylist/copylistview.h"
#include "gui/copylist/patternselection.h"
#include "gui/dialogs/dialogprompt.h"
#include "gui/panes/driveselector.h"
#include "gui/panes/filecontextmenu.h"
#include "gui/panes/filepane.h"
#include "gui/panes/folderpane.h"
#include "gui/window/centreonscreen.h"
#include "gui/window/clientarea.h"
#include "gui/window/damagecommands.h"
#include "gui/window/foldercommands.h"
#include "gui/window/keychords.h"
#include "gui/window/launchercommands.h"
#include "gui/window/listcommands.h"
#include "gui/window/statuslabel.h"
#include "gui/window/windowservices.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace vxn::gui {

namespace {

// The client area's size as the controls are laid out: the smallest and the starting size.
constexpr QSize kClientSize(354, 244);

// How the controls follow the client area as it grows (see ClientArea::Anchors): the folder column
// and the file pane split the extra width, the panes and the copy list take the extra height, and
// everything below them moves with the bottom edge.
constexpr ClientArea::Anchors kStay{};
constexpr ClientArea::Anchors kFolderColumnTop{0, 0, 0.5, 0};
constexpr ClientArea::Anchors kFolderColumn{0, 0, 0.5, 1};
constexpr ClientArea::Anchors kFileColumn{0.5, 0, 1, 1};
constexpr ClientArea::Anchors kFill{0, 0, 1, 1};
constexpr ClientArea::Anchors kBottomLeft{0, 1, 0, 1};
constexpr ClientArea::Anchors kBottomWide{0, 1, 1, 1};
constexpr ClientArea::Anchors kBottomRight{1, 1, 1, 1};

template <typename W>
W* Place(W* widget, const char* name, const QString& accessibleName, const QRect& geometry,
         const ClientArea::Anchors& anchors = kStay) {
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessibleName);
    if (auto* area = qobject_cast<ClientArea*>(widget->parentWidget()))
        area->place(widget, geometry, anchors);
    else
        widget->setGeometry(geometry);
    return widget;
}

// The panes, the field and the buttons share the light 3-D colour as their background.
void UseLightFace(QWidget* widget) {
    QPalette p = widget->palette();
    const QColor face = p.color(QPalette::Midlight);
    p.setColor(QPalette::Base, face);
    p.setColor(QPalette::Button, face);
    widget->setPalette(p);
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

MainWindow::MainWindow(vxn::Journal* journal, Prompt* prompt, QWidget* parent)
    : AppWindow(parent), m_journal(journal),
      m_queue(std::make_unique<vxn::CopyQueue>(journal, CopyListModel::queueOptions())), m_prompt(prompt) {
    if (!m_prompt) {
        m_ownPrompt = std::make_unique<DialogPrompt>();
        m_prompt = m_ownPrompt.get();
    }
    setObjectName(QStringLiteral("frmBC"));
    setAccessibleName(tr("Vexanor main window"));
    setWindowTitle(QStringLiteral("Vexanor"));
    // A sizeable border with a maximise button: the window grows from its smallest size, which is
    // also the size it starts with.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    buildControls();
    m_menus = MainMenus::build(this);
    resize(sizeHint());

    setTabOrders();
    connectPanes();
    connectCopyList();
    connectMenus();
    m_services = new WindowServices(this);
    new LauncherCommands(this, m_services);
    new FileContextMenu(this, m_services);
    new FolderCommands(this, m_services);
    syncOptionMarks();
    applyHiddenFiles();

    for (QWidget* control :
         std::initializer_list<QWidget*>{m_drive, m_dir, m_file, m_list, m_target, m_copy, m_add})
        control->installEventFilter(this);

    // Until the stored places are applied, the panes show the home folder and its drive.
    setDrive(QDir::homePath());
    setFolder(QDir::homePath());
    updateListSummary();
    m_dir->setFocus();

    // The list's commands and the batch only queue their journal changes; the journal's own thread
    // saves them, so that a save of a long journal never holds up the window.
    if (m_journal)
        m_journal->setBackgroundWriter(true);
    m_batch = new BatchController(*this, *m_model, m_journal, *m_prompt, this);
    m_batch->setServices(m_services);
    new DamageCommands(this, m_services);
    connectBatch();
}

MainWindow::~MainWindow() {
    // The batch's worker must be gone before the widgets it reports to.
    delete m_batch;
    m_batch = nullptr;
    // The list's view goes before the queue it shows.
    m_list->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    // What is still queued is written before the window is gone.
    if (m_journal)
        m_journal->setBackgroundWriter(false);
}

void MainWindow::buildControls() {
    m_client = new ClientArea(kClientSize, this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);
    connect(m_client, &ClientArea::laidOut, this, [this] {
        fitProgressStrip();
        if (!isMaximized() && !isFullScreen())
            m_normalSize = m_client->size();
    });

    m_drive = Place(new DriveSelector(m_client), "Drive1", tr("Drive"), {8, 8, 159, 21}, kFolderColumnTop);
    m_dir = Place(new FolderPane(m_client), "Dir1", tr("Folders"), {8, 29, 159, 111}, kFolderColumn);
    m_file = Place(new FilePane(m_client), "File1", tr("Files"), {176, 8, 169, 132}, kFileColumn);

    m_model = new CopyListModel(*m_queue, this);
    m_model->setObjectName(QStringLiteral("List1Model"));
    m_list = Place(new CopyListView(m_client), "List1", tr("Copy list"), {8, 8, 337, 137}, kFill);
    m_list->setModel(m_model);
    m_list->hide();

    m_targetCaption =
        Place(new QLabel(tr("Copy to "), m_client), "Label1", tr("Copy to"), {-18, 160, 80, 17}, kBottomLeft);
    m_targetCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_targetCaption->setAttribute(Qt::WA_TranslucentBackground);
    m_target = Place(new QLineEdit(m_client), "Text1", tr("Target folder"), {68, 159, 219, 18}, kBottomWide);
    m_targetCaption->setBuddy(m_target);

    m_browse =
        Place(new QToolButton(m_client), "Image1", tr("Select a folder"), {292, 160, 16, 16}, kBottomRight);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    m_browse->setToolTip(tr("Select a folder"));
    m_openFolder = Place(new QToolButton(m_client), "Image3", tr("Open folder with Explorer"),
                         {313, 159, 16, 16}, kBottomRight);
    m_openFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_openFolder->setToolTip(tr("Open folder with Explorer"));
    for (QToolButton* icon : {m_browse, m_openFolder}) {
        icon->setAutoRaise(true);
        icon->setIconSize(QSize(16, 16));
        icon->setFocusPolicy(Qt::NoFocus); // icons are not in the keyboard order
    }

    m_copy =
        Place(new QPushButton(tr("Copy"), m_client), "Command1", tr("Copy"), {16, 192, 145, 25}, kBottomLeft);
    QFont bold = m_copy->font();
    bold.setBold(true);
    m_copy->setFont(bold);
    m_add = Place(new QPushButton(tr("Add files to list"), m_client), "Command2", tr("Add files to list"),
                  {192, 192, 145, 25}, kBottomRight);
    m_pause = Place(new QPushButton(tr("&Pause"), m_client), "cmdPause", tr("Pause"), {192, 192, 145, 25},
                    kBottomRight);
    m_pause->hide();
    for (QPushButton* button : {m_copy, m_add, m_pause})
        button->setAutoDefault(false); // Enter in the target field is handled as Copy by the window

    // The status text lies over the progress strip, so it stays readable while the strip grows.
    m_progress = Place(new QLabel(m_client), "Label3", tr("Progress"), {26, 223, 300, 17}, kBottomWide);
    m_progress->setAutoFillBackground(true);
    QPalette strip = m_progress->palette();
    strip.setColor(QPalette::Window, strip.color(QPalette::Inactive, QPalette::Highlight));
    m_progress->setPalette(strip);
    m_progress->hide();
    m_status = Place(new StatusLabel(m_client), "Label2", tr("Status"), {25, 223, 302, 17}, kBottomWide);
    m_status->setFrameShape(QFrame::Box);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setAttribute(Qt::WA_TranslucentBackground);
    m_status->raise();

    for (QWidget* w :
         std::initializer_list<QWidget*>{m_drive, m_dir, m_file, m_target, m_copy, m_add, m_pause})
        UseLightFace(w);
}

void MainWindow::setTabOrders() {
    QWidget::setTabOrder(m_dir, m_file);
    QWidget::setTabOrder(m_file, m_target);
    QWidget::setTabOrder(m_target, m_copy);
    QWidget::setTabOrder(m_copy, m_add);
    QWidget::setTabOrder(m_add, m_pause);
    QWidget::setTabOrder(m_pause, m_drive);
    QWidget::setTabOrder(m_drive, m_list);
}

void MainWindow::connectPanes() {
    connect(m_drive, &DriveSelector::driveChanged, this, &MainWindow::onDriveChanged);
    connect(m_dir, &FolderPane::pathChanged, this, &MainWindow::onFolderChanged);
    // A drive that answered only after the drive change had given up: the selector follows the
    // folder now shown, as it does after a change that succeeds at once.
    connect(m_dir, &FolderPane::listedLate, this, [this](const QString& folder) {
        const QSignalBlocker quiet(m_drive);
        m_drive->setDrive(folder);
    });
    connect(m_file, &FilePane::pathChanged, this, [this] { m_file->setToolTip(QString()); });
    connect(m_file, &FilePane::entryClicked, this, [this] {
        if (m_file->listIndex() >= 0)
            m_file->setToolTip(m_file->list(m_file->listIndex()));
    });
    connect(m_copy, &QPushButton::clicked, this, &MainWindow::copyRequested);
    connect(m_pause, &QPushButton::clicked, m_menus.pauseBatch, &QAction::trigger);
    connect(m_menus.pauseBatch, &QAction::enabledChanged, m_pause, &QPushButton::setEnabled);
    connect(m_add, &QPushButton::clicked, this, [this] {
        addPaneSelection();
        // A subfolder highlighted in the folder pane goes on top as one row, copied whole.
        if (const QString folder = m_dir->highlightedSubfolder(); !folder.isEmpty())
            m_model->addPaths({folder}, 0, CopyListModel::AddMode::AddCheckedAndRecord);
        setDockMode(true);
    });
}

void MainWindow::connectCopyList() {
    connect(m_model, &CopyListModel::summaryChanged, this, [this] { updateListSummary(); });
    connect(m_list, &CopyListView::filesDropped, this, [this](const QByteArrayList& sources) {
        m_model->addSources(sources, 0, CopyListModel::AddMode::AddCheckedAndRecord);
    });
    connect(m_list, &CopyListView::menuRequested, this, &MainWindow::showListMenu);
    connect(m_list, &CopyListView::focusEntered, this, [this] { m_menus.deleteFromList->setEnabled(true); });
    connect(m_list, &CopyListView::focusLeft, this, [this](Qt::FocusReason reason) {
        // Opening a menu or switching to another window does not take the list's focus for good:
        // "Delete from list" must stay available from the menu the user is opening.
        if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
            reason == Qt::ActiveWindowFocusReason)
            return;
        m_menus.deleteFromList->setEnabled(false);
    });
}

void MainWindow::connectBatch() {
    const MainMenus& m = m_menus;
    connect(this, &MainWindow::copyRequested, m_batch, &BatchController::copyCommand);
    connect(m.setSpeedLimit, &QAction::triggered, m_batch, &BatchController::speedLimitCommand);
    connect(m.speedLimitIndicator, &QAction::triggered, m_batch, &BatchController::speedLimitCommand);
    connect(m.pauseBatch, &QAction::triggered, m_batch, &BatchController::pauseCommand);
    connect(m_status->offerButton(), &QPushButton::clicked, m_batch, &BatchController::retryFailedCommand);
    connect(m.viewReport, &QAction::triggered, m_batch, &BatchController::viewReport);
    connect(this, &MainWindow::optionsChanged, m_batch, &BatchController::applyOptions);
    connect(this, &MainWindow::blockSizeChanged, m_batch, &BatchController::setBlockSize);
}

void MainWindow::connectMenus() {
    const MainMenus& m = m_menus;
    connect(m.exitProgram, &QAction::triggered, this, &QWidget::close);
    connect(m.switchDockMode, &QAction::triggered, this, [this] { setDockMode(!isDockMode()); });
    connect(m.selectByPattern, &QAction::triggered, this, [this] { selectFilesByPattern(true); });
    connect(m.deselectByPattern, &QAction::triggered, this, [this] { selectFilesByPattern(false); });
    connect(m.invertSelection, &QAction::triggered, this, [this] { m_file->invertSelection(); });
    connect(m.deleteFromList, &QAction::triggered, this, &MainWindow::deleteFromList);
    connect(m.checkPendingCopies, &QAction::triggered, m_model, &CopyListModel::checkPending);
    connect(m_model, &CopyListModel::pendingPresenceChanged, m.checkPendingCopies, &QAction::setEnabled);
    connect(m.refresh, &QAction::triggered, this, &MainWindow::refresh);

    for (std::size_t i = 0; i < m.blockSizes.size(); ++i)
        connect(m.blockSizes[i], &QAction::triggered, this, [this, i] { chooseBlockSize(int(i)); });
    connect(m.saveBlockSizeAsDefault, &QAction::triggered, this,
            [this] { emit blockSizeSaveRequested(m_blockSize); });

    connect(m.showSendToIcon, &QAction::triggered, this, &AppWindow::sendToSwitched);

    connect(m.clearList, &QAction::triggered, this,
            [this] { ListCommands::clearList(*m_model, *m_prompt, this); });
    connect(m.removeSelected, &QAction::triggered, this,
            [this] { ListCommands::removeSelected(*m_model, *m_prompt, this); });
    connect(m.listSelectByPattern, &QAction::triggered, this, [this] {
        selectByPattern(tr("Select items by pattern"), tr("Select in list"), true, PatternTarget::CopyList);
        updateListSummary();
    });
    connect(m.listDeselectByPattern, &QAction::triggered, this, [this] {
        selectByPattern(tr("Deselect items by pattern"), tr("Deselect in list"), false,
                        PatternTarget::CopyList);
        updateListSummary();
    });

    connect(m.minimizeToTray, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::toTray); });
    connect(m.alwaysOnTop, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::onTop); });
    connect(m.dontIgnoreErrors, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::stopOnReadError); });
    connect(m.autostart, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::autostart); });
    connect(m.autoclose, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::autoclose); });
    connect(m.showHidden, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::hidden); });
    connect(m.lockDockMode, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::lockDock); });
    connect(m.writeDamageMaps, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::damageMaps); });
    connect(m.verifyAfterCopy, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::verifyAfterCopy); });
    connect(m.safeNames, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::safeNames); });
    connect(m.keepAwake, &QAction::triggered, this,
            [this] { switchOption(&platform::WindowOptions::keepAwake); });
    connect(m.notify, &QAction::triggered, this, [this] { switchOption(&platform::WindowOptions::notify); });
    auto* waits = new QActionGroup(this);
    waits->setExclusive(true);
    for (std::size_t i = 0; i < m.waitForSource.size(); ++i) {
        waits->addAction(m.waitForSource[i]);
        connect(m.waitForSource[i], &QAction::triggered, this, [this, i] {
            m_options.waitForSource = MainMenus::kWaitChoices[i];
            syncOptionMarks();
            emit optionsChanged(m_options);
        });
    }
    auto* retries = new QActionGroup(this);
    retries->setExclusive(true);
    for (std::size_t i = 0; i < m.retryPasses.size(); ++i) {
        retries->addAction(m.retryPasses[i]);
        connect(m.retryPasses[i], &QAction::triggered, this, [this, i] {
            m_options.retryPasses = MainMenus::kRetryChoices[i];
            syncOptionMarks();
            emit optionsChanged(m_options);
        });
    }
    auto* actions = new QActionGroup(this);
    actions->setExclusive(true);
    for (const auto& [place, action] : MainMenus::kDefaultActionPlaces) {
        actions->addAction(m.defaultActions[place]);
        connect(m.defaultActions[place], &QAction::triggered, this, [this, action] {
            m_options.defaultAction = action;
            syncOptionMarks();
            emit optionsChanged(m_options);
        });
    }
}

void MainWindow::switchOption(bool platform::WindowOptions::*option) {
    m_options.*option = !(m_options.*option);
    if (option == &platform::WindowOptions::onTop)
        setAlwaysOnTop(platform::OnTop::AsOption);
    if (option == &platform::WindowOptions::hidden)
        applyHiddenFiles();
    syncOptionMarks();
    emit optionsChanged(m_options);
}

void MainWindow::syncOptionMarks() {
    const MainMenus& m = m_menus;
    m.minimizeToTray->setChecked(m_options.toTray);
    m.autostart->setChecked(m_options.autostart);
    m.alwaysOnTop->setChecked(m_options.onTop);
    m.autoclose->setChecked(m_options.autoclose);
    m.autoclose->setEnabled(m_options.autostart);
    m.showHidden->setChecked(m_options.hidden);
    m.lockDockMode->setChecked(m_options.lockDock);
    m.dontIgnoreErrors->setChecked(m_options.stopOnReadError);
    m.writeDamageMaps->setChecked(m_options.damageMaps);
    m.verifyAfterCopy->setChecked(m_options.verifyAfterCopy);
    m.safeNames->setChecked(m_options.safeNames);
    m.keepAwake->setChecked(m_options.keepAwake);
    m.notify->setChecked(m_options.notify);
    for (const auto& [place, action] : MainMenus::kDefaultActionPlaces)
        if (action == m_options.defaultAction)
            m.defaultActions[place]->setChecked(true);
    // A value set by hand that is none of the choices marks the nearest longer one.
    std::size_t wait = m.waitForSource.size() - 1;
    for (std::size_t i = 0; i < m.waitForSource.size(); ++i) {
        if (m_options.waitForSource <= MainMenus::kWaitChoices[i]) {
            wait = i;
            break;
        }
    }
    m.waitForSource[wait]->setChecked(true);
    std::size_t retry = m.retryPasses.size() - 1;
    for (std::size_t i = 0; i < m.retryPasses.size(); ++i) {
        if (m_options.retryPasses <= MainMenus::kRetryChoices[i]) {
            retry = i;
            break;
        }
    }
    m.retryPasses[retry]->setChecked(true);
}

void MainWindow::setOptions(const platform::WindowOptions& options) {
    m_options = options;
    syncOptionMarks();
    applyHiddenFiles();
}

void MainWindow::applyHiddenFiles() {
    m_file->setShowHidden(m_options.hidden);
    m_file->setShowSystem(m_options.hidden);
    m_dir->setShowHidden(m_options.hidden);
}

QWidget* MainWindow::clientArea() const {
    return m_client;
}

QTimer* MainWindow::progressTimer() const {
    return m_batch->progressTimer();
}

// --- what the program's shell does with the window ------------------------------------------------

void MainWindow::setSendToChecked(bool checked) {
    m_menus.showSendToIcon->setChecked(checked);
}

void MainWindow::useFlatButtons() {
    UseFlatLook(m_copy);
    UseFlatLook(m_add);
    UseFlatLook(m_pause);
}

void MainWindow::pressCopy() {
    m_copy->click();
}

bool MainWindow::stopBatchAndWait() {
    return m_batch->stopAndWait();
}

bool MainWindow::batchAbandoned() const {
    return m_batch->abandoned();
}

void MainWindow::reportJournalProblem(const QString& message) {
    m_batch->reportJournalProblem(message);
}

// --- what the batch shows -------------------------------------------------------------------------

void MainWindow::showStatus(const QString& text) {
    m_status->setText(text);
    // The name stays "Status" so the line is found by it; what it says is its description.
    m_status->setAccessibleDescription(text);
}

void MainWindow::setProgressVisible(bool visible) {
    m_progress->setVisible(visible);
    m_status->raise();
}

void MainWindow::setProgressWidth(int units) {
    m_progressUnits = units;
    fitProgressStrip();
}

void MainWindow::fitProgressStrip() {
    // The strip counts in units of its width at the smallest size; a wider window stretches them over
    // the strip's room, which is as wide as the status line inside its border.
    if (!m_status || !m_progress)
        return; // still being built
    const int room = m_status->width() - 2;
    m_progress->resize(int(qint64(m_progressUnits) * room / kStripUnits), m_progress->height());
}

void MainWindow::showBatchRunning(bool running) {
    const MainMenus& m = m_menus;
    const std::initializer_list<QMenu*> menus{m.fileMenu, m.actionsMenu, m.helpMenu, m.optionsMenu};
    if (running) {
        for (QMenu* menu : menus)
            menu->menuAction()->setEnabled(false);
        m_idleCaption = m_copy->text();
        m_copy->setText(tr("Stop!"));
        m_copy->setAccessibleDescription(tr("Stops the copy in progress"));
        m_add->setEnabled(false);
        m_add->hide();
        m_pause->show();
    } else {
        m_pause->hide();
        m_add->show();
        m_copy->setText(m_idleCaption);
        m_copy->setAccessibleDescription(QString());
        if (!isDockMode())
            m_add->setEnabled(true);
        for (QMenu* menu : menus)
            menu->menuAction()->setEnabled(true);
    }
    m_target->setEnabled(!running);
    m_menus.pauseBatch->setVisible(running);
    m_menus.pauseSeparator->setVisible(running);
    showPaused(false);
    // A screen reader says what the button does now, not what it said when the window was built.
    m_copy->setAccessibleName(m_copy->text());
}

void MainWindow::offerRetryFailed(int failed) {
    m_status->offer(failed > 0 ? tr("Retry failed (%1)").arg(failed) : QString());
}

void MainWindow::showPaused(bool paused) {
    const QString caption = paused ? tr("&Continue") : tr("&Pause");
    m_pause->setText(caption);
    m_pause->setAccessibleName(m_pause->text().remove(QLatin1Char('&')));
    m_menus.pauseBatch->setText(caption);
    m_menus.pauseBatch->setStatusTip(m_pause->accessibleName());
}

// --- views and stacking ---------------------------------------------------------------------------

bool MainWindow::isDockMode() const {
    return !m_list->isHidden();
}

void MainWindow::setDockMode(bool dock) {
    m_list->setVisible(dock);
    m_drive->setVisible(!dock);
    m_dir->setVisible(!dock);
    m_file->setVisible(!dock);
    // A batch may switch views while the window sits in the tray; focus moves only when it is shown.
    if (isVisible())
        (dock ? static_cast<QWidget*>(m_list) : m_file)->setFocus();
    m_menus.switchDockMode->setText(dock ? MainMenus::tr("Switch to Standard Mode")
                                         : MainMenus::tr("Switch to Dock Mode"));
    for (QAction* a : {m_menus.selectByPattern, m_menus.deselectByPattern, m_menus.invertSelection,
                       m_menus.fileInformation})
        a->setEnabled(!dock);
    m_add->setEnabled(!dock);
}

bool MainWindow::isOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void MainWindow::setAlwaysOnTop(platform::OnTop onTop) {
    const bool top = onTop == platform::OnTop::AsOption ? m_options.onTop : onTop == platform::OnTop::Always;
    if (top != isOnTop()) {
        const bool shown = isVisible();
        // Changing the flag re-creates the native window, which hides it; show it again in place.
        setWindowFlag(Qt::WindowStaysOnTopHint, top);
        if (shown)
            show();
    }
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    // A size restored before the window had a frame is fitted again now that its screen is known.
    setStandardSize(standardSize());
    CentreOnScreen(this);
}

// --- size -----------------------------------------------------------------------------------------

QSize MainWindow::chromeSize() const {
    // The menu bar (and anything else around the client area). Before the first show the layout
    // has not run yet, so the hints tell it.
    return isVisible() ? size() - m_client->size() : sizeHint() - m_client->sizeHint();
}

QSize MainWindow::standardSize() const {
    if (isMaximized() || isFullScreen()) {
        const QRect normal = normalGeometry();
        const QSize restored = normal.isValid() ? normal.size() - chromeSize() : m_normalSize;
        return restored.expandedTo(kClientSize);
    }
    return m_client->size();
}

void MainWindow::setStandardSize(const QSize& size) {
    QSize room = size.expandedTo(kClientSize);
    if (const QScreen* s = screen()) {
        const QSize frame = isVisible() ? frameGeometry().size() - this->size() : QSize(0, 0);
        room = room.boundedTo(s->availableGeometry().size() - frame - chromeSize()).expandedTo(kClientSize);
    }
    if (isMaximized() || isFullScreen()) {
        // The size comes back when the window is restored.
        m_normalSize = room;
        return;
    }
    resize(room + chromeSize());
}

// --- the copy list --------------------------------------------------------------------------------

void MainWindow::addToCopyList(const QString& path, int position, CopyListModel::AddMode mode) {
    m_model->add(path, position, mode);
}

void MainWindow::addToCopyList(const QByteArray& source, int position, CopyListModel::AddMode mode) {
    m_model->add(source, position, mode);
}

void MainWindow::addPaneSelection() {
    const QString folder = QString::fromStdString(vxn::WithTrailingSlash(m_file->path().toStdString()));
    const QList<int> rows = m_file->selectedRows();
    QStringList paths;
    paths.reserve(rows.size());
    // Taken from the bottom up, each to the top: they end up above the older entries in the pane's order.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        paths.append(folder + m_file->list(*it));
    m_model->addPaths(paths, 0, CopyListModel::AddMode::AddCheckedAndRecord);
}

void MainWindow::updateListSummary() {
    m_list->setToolTip(m_model->summary());
}

void MainWindow::deleteFromList() {
    const int a = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    if (a >= 0) {
        m_model->deleteRow(a);
        // The entry that followed becomes current, so repeated presses remove successive entries;
        // after the last one there is no current entry.
        if (a < m_model->count())
            m_list->selectionModel()->setCurrentIndex(m_model->index(a), QItemSelectionModel::ClearAndSelect);
        else
            m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    updateListSummary();
}

void MainWindow::showListMenu(const QPoint& globalPos) {
    m_menus.copyListMenu->popup(globalPos);
}

// --- pattern selection ----------------------------------------------------------------------------

void MainWindow::selectByPattern(const QString& message, const QString& title, bool flag,
                                 PatternTarget target) {
    const QString answer =
        m_prompt->getText(this, title, PatternSelection::promptText(message), QStringLiteral("*"));
    if (target == PatternTarget::FilePane)
        m_file->setRowsSelected(PatternSelection::matchingRows(m_file->names(), answer), flag);
    else
        m_model->setCheckedRows(PatternSelection::matchingRows(m_model->texts(), answer), flag);
}

void MainWindow::selectFilesByPattern(bool select) {
    // The input box must not end up behind an always-on-top window.
    setAlwaysOnTop(platform::OnTop::Never);
    if (select)
        selectByPattern(tr("Enter pattern to select"), tr("Select files"), true, PatternTarget::FilePane);
    else
        selectByPattern(tr("Enter pattern to deselect"), tr("Deselect files"), false,
                        PatternTarget::FilePane);
    setAlwaysOnTop(platform::OnTop::AsOption);
}

void MainWindow::toggleFocusedFile() {
    const int i = m_file->listIndex();
    if (i >= 0)
        m_file->setSelected(i, !m_file->isSelected(i));
}

void MainWindow::showBlockSizeMenu() {
    m_menus.blockSizeMenu->popup(m_client->mapToGlobal(QPoint(0, 0)));
}

void MainWindow::chooseBlockSize(int position) {
    if (position < 1 || position > int(vxn::kBlockSizes.size()))
        return; // "Nothing, thanks!"
    m_blockSize = vxn::kBlockSizes[std::size_t(position - 1)];
    m_menus.saveBlockSizeAsDefault->setText(MainMenus::tr("Save %1 as default").arg(m_blockSize));
    emit blockSizeChanged(m_blockSize);
}

// --- panes ----------------------------------------------------------------------------------------

void MainWindow::refresh() {
    m_dir->refresh();
    m_drive->refresh();
    m_file->refresh();
}

void MainWindow::onDriveChanged(const QString& drive) {
    // Go to the folder last shown on that drive, else its top; a drive that cannot be listed leaves
    // the folder pane where it was. Then the selector follows the folder actually shown, which snaps
    // it back after a failure.
    const QString remembered = m_folderOnDrive.value(drive);
    if (remembered.isEmpty() || !m_dir->setPath(remembered))
        m_dir->setPath(drive);
    m_drive->setDrive(m_dir->path());
}

void MainWindow::onFolderChanged(const QString& folder) {
    const QString drive = m_drive->driveOf(folder);
    if (!drive.isEmpty())
        m_folderOnDrive.insert(drive, folder);
    m_file->setPath(folder);
}

QString MainWindow::targetFolder() const {
    return m_target->text();
}

void MainWindow::setTargetFolder(const QString& folder) {
    m_target->setText(folder);
}

QString MainWindow::drive() const {
    return m_drive->drive();
}

bool MainWindow::setDrive(const QString& drive) {
    const QString before = m_drive->drive();
    if (!m_drive->setDrive(drive))
        return false;
    if (m_drive->drive() == before) // no change event for the same drive: follow it by hand
        onDriveChanged(before);
    return true;
}

QString MainWindow::folder() const {
    return m_dir->path();
}

bool MainWindow::setFolder(const QString& folder) {
    return m_dir->setPath(folder);
}

// --- keys -----------------------------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);

    if (IsBlockSizeMenuKey(key)) {
        showBlockSizeMenu();
        return true;
    }
    if (watched == m_dir && (IsEnterKey(key) || key->key() == Qt::Key_Space)) {
        m_dir->openHighlighted();
        return true;
    }
    if (watched == m_file) {
        // Only the keypad's *, + and - act, whatever the modifiers; the main keyboard's do nothing.
        const bool keypad = key->modifiers().testFlag(Qt::KeypadModifier);
        if (IsEnterKey(key)) {
            toggleFocusedFile();
            return true;
        }
        if (keypad && key->key() == Qt::Key_Asterisk) {
            m_file->invertSelection();
            return true;
        }
        if (keypad && key->key() == Qt::Key_Plus) {
            selectFilesByPattern(true);
            return true;
        }
        if (keypad && key->key() == Qt::Key_Minus) {
            selectFilesByPattern(false);
            return true;
        }
    }
    if (watched == m_list) {
        if (IsListMenuKey(key)) {
            showListMenu(QCursor::pos());
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            deleteFromList();
            return true;
        }
    }
    if (watched == m_target && IsEnterKey(key)) {
        emit copyRequested();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace vxn::gui
