#include "shell/trayicon.h"

#include "engine/copy/batchsummary.h"
#include "gui/batch/batchcontroller.h"
#include "gui/batch/windowcopyhost.h"
#include "gui/window/appwindow.h"

#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vxn::shell {

namespace {

const QString kProductTip = QStringLiteral("Vexanor");

} // namespace

TrayIcon::TrayIcon(gui::AppWindow* window, const QIcon& icon, std::function<bool()> trayAvailable,
                   QObject* parent)
    : QObject(parent), m_window(window), m_icon(new QSystemTrayIcon(icon, this)),
      m_trayAvailable(std::move(trayAvailable)) {
    m_icon->setObjectName(QStringLiteral("TrayIcon"));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a left click, Context a right click (no context menu is set); double and middle
        // clicks do nothing of their own.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            restoreFromTray();
    });
    // The tip follows the copy, and goes back to the product's name when the batch ends.
    const gui::BatchController* batch = &m_window->batchSignals();
    connect(batch, &gui::BatchController::progressTip, this, &TrayIcon::setCopyTip);
    connect(batch, &gui::BatchController::finished, this, [this, batch] {
        setCopyTip(kProductTip);
        showBatchSummary(batch->lastSummary());
    });
    m_window->installEventFilter(this);
}

TrayIcon::~TrayIcon() {
    if (m_window)
        m_window->removeEventFilter(this);
}

QString TrayIcon::cutTip(const QString& text) {
    // The same limit the copy's tips are composed for.
    constexpr int kMaxTipLength = gui::WindowCopyHost::kTrayTipLength;
    if (text.size() <= kMaxTipLength)
        return text;
    int length = kMaxTipLength;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

void TrayIcon::trayAdd() {
    m_icon->setToolTip(kProductTip);
    m_icon->show();
    m_present = true;
}

void TrayIcon::trayDelete() {
    m_icon->hide();
    m_present = false;
}

QString TrayIcon::tip() const {
    return m_icon->toolTip();
}

void TrayIcon::setCopyTip(const QString& text) {
    if (!m_present)
        return;
    m_icon->setToolTip(cutTip(text));
}

void TrayIcon::restoreFromTray() {
    m_restoringWindow = true;
    if (!m_window->isVisible()) {
        m_window->setWindowState(m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        m_window->show();
    }
    m_restoringWindow = false;
    // Lift the window above all others and activate it, then back to the layer the option asks for.
    m_window->setAlwaysOnTop(platform::OnTop::Always);
    m_window->setAlwaysOnTop(platform::OnTop::AsOption);
}

void TrayIcon::showBatchSummary(const vxn::BatchSummary& summary) {
    if (!m_present || !m_window || m_window->isVisible())
        return;
    const QString text = QString::fromStdString(vxn::FormatBatchSummary(summary));
    const QSystemTrayIcon::MessageIcon icon =
        summary.failed > 0 ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information;
    m_icon->showMessage(kProductTip, text, icon);
    emit messageShown(kProductTip, text, icon);
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowStateChange && !m_restoringWindow &&
        m_present && m_window->isMinimized() && m_trayAvailable && m_trayAvailable()) {
        // Hidden once the minimise has finished, so the window manager sees a plain withdraw.
        QTimer::singleShot(0, m_window, [this] {
            if (m_present && m_window->isMinimized())
                m_window->hide();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vxn::shell
