/*
 * Builds a list of the network locations mounted when the dialog is constructed, and unmounts the
 * chosen one through the Launcher when accepted. On success the dialog closes. Otherwise the
 * failure text goes out through the DialogRunner and the dialog stays open. m_busy and the
 * disabled controls keep a second accept or a reject from acting while the unmount call runs.
 */
#include "gui/dialogs/disconnectdrivedialog.h"

#include "gui/dialogs/dialogrunner.h"
#include "platform/networkdrives.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vxn::gui {

DisconnectDriveDialog::DisconnectDriveDialog(platform::Launcher& launcher, DialogRunner& dialogs,
                                             QWidget* parent)
    : QDialog(parent), m_launcher(launcher), m_dialogs(dialogs), m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("DisconnectDriveDialog"));
    setWindowTitle(tr("Disconnect network drive"));

    const QStringList mounted = platform::NetworkDrives::mountedLocations(m_launcher);
    // With nothing mounted the prompt says so, no row is current and Disconnect stays disabled, so
    // accept finds no item and returns.
    auto* prompt = new QLabel(mounted.isEmpty() ? tr("No network location is mounted.")
                                                : tr("&Network location to disconnect:"),
                              this);
    prompt->setBuddy(m_list);
    m_list->setObjectName(QStringLiteral("locations"));
    m_list->setAccessibleName(tr("Mounted network locations"));
    m_list->addItems(mounted);
    m_list->setMinimumWidth(320);
    if (!mounted.isEmpty())
        m_list->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(tr("&Disconnect"));
    m_ok->setEnabled(!mounted.isEmpty());
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &DisconnectDriveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DisconnectDriveDialog::reject);
    // Double-clicking a row accepts it, the same as Disconnect.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &DisconnectDriveDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void DisconnectDriveDialog::accept() {
    const QListWidgetItem* item = m_list->currentItem();
    // Ignored while an unmount is running or when no row is current.
    if (m_busy || !item)
        return;
    const QString location = item->text();
    m_busy = true;
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_ok, m_cancel})
        w->setEnabled(false);
    // An empty result means the unmount succeeded; any other text is the reason it failed and is
    // shown in the message.
    const QString failure = platform::NetworkDrives::unmount(m_launcher, location);
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_ok, m_cancel})
        w->setEnabled(true);
    m_busy = false;
    if (failure.isEmpty()) {
        QDialog::accept();
        return;
    }
    // The list is not re-read after a failure, so the location stays listed for another try.
    m_dialogs.message(this, QMessageBox::Critical, windowTitle(),
                      tr("Can't disconnect %1.\n\n%2").arg(location, failure));
}

void DisconnectDriveDialog::reject() {
    if (!m_busy)
        QDialog::reject();
}

} // namespace vxn::gui
