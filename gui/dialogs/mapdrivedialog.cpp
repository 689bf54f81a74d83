/*
 * Builds a fixed-size dialog that asks for a network location and mounts it through the Launcher
 * when accepted. accept() trims the text and answers with a warning unless NetworkDrives takes it
 * as a location. Only then does it disable the controls and show a "Mounting" line while the mount
 * call runs. On success the dialog closes; on failure the reason is shown and the field gets focus
 * again so the user can correct it.
 */
#include "gui/dialogs/mapdrivedialog.h"

#include "gui/dialogs/dialogrunner.h"
#include "platform/networkdrives.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vxn::gui {

MapDriveDialog::MapDriveDialog(platform::Launcher& launcher, DialogRunner& dialogs, QWidget* parent)
    : QDialog(parent), m_launcher(launcher), m_dialogs(dialogs), m_location(new QLineEdit(this)),
      m_state(new QLabel(this)) {
    setObjectName(QStringLiteral("MapDriveDialog"));
    setWindowTitle(tr("Map network drive"));

    auto* prompt = new QLabel(tr("Network &location:"), this);
    prompt->setBuddy(m_location);
    auto* example =
        new QLabel(tr("For example smb://server/share, sftp://user@host/folder or dav://host/path"), this);
    m_location->setObjectName(QStringLiteral("location"));
    m_location->setAccessibleName(tr("Network location"));
    m_location->setMinimumWidth(320);
    m_state->setObjectName(QStringLiteral("state"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(tr("&Map"));
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &MapDriveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MapDriveDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_location);
    layout->addWidget(example);
    layout->addWidget(m_state);
    layout->addWidget(buttons);
    // The dialog is fixed at the size its layout asks for and follows it when the state line gains
    // or loses text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MapDriveDialog::accept() {
    if (m_busy)
        return;
    // Trimming drops blanks around the location before it is checked and mounted.
    const QString location = m_location->text().trimmed();
    if (!platform::NetworkDrives::isLocation(location)) {
        m_dialogs.message(this, QMessageBox::Warning, windowTitle(),
                          tr("Type a network location with its kind in front, for example "
                             "smb://server/share, sftp://user@host/folder or dav://host/path."));
        m_location->setFocus();
        return;
    }
    // Set before the mount call so a second accept or a reject arriving while it runs does
    // nothing.
    m_busy = true;
    m_state->setText(tr("Mounting %1...").arg(location));
    for (QWidget* w : std::initializer_list<QWidget*>{m_location, m_ok, m_cancel})
        w->setEnabled(false);
    const QString failure = platform::NetworkDrives::mount(m_launcher, location);
    for (QWidget* w : std::initializer_list<QWidget*>{m_location, m_ok, m_cancel})
        w->setEnabled(true);
    // Controls and the state line are restored before the outcome is handled, so the message box
    // and a retry find the dialog usable.
    m_state->clear();
    m_busy = false;
    if (failure.isEmpty()) {
        QDialog::accept();
        return;
    }
    m_dialogs.message(this, QMessageBox::Critical, windowTitle(),
                      tr("Can't map %1.\n\n%2").arg(location, failure));
    m_location->setFocus();
}

void MapDriveDialog::reject() {
    // Closing while gio runs would leave its answer without a dialog to show it in.
    if (!m_busy)
        QDialog::reject();
}

} // namespace vxn::gui
