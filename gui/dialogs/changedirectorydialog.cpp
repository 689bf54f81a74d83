/*
 * Builds a fixed-size dialog with hand-placed children that hands the typed folder text to the
 * caller's callback when Ok is clicked, then closes. The callback runs before accept(), so the
 * dialog closes whatever the callback does with the text.
 */
#include "gui/dialogs/changedirectorydialog.h"

#include "gui/window/centreonscreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vxn::gui {

namespace {

// The dialog's fixed size; every child geometry below fits inside it, the field ending at x 297
// and the buttons at y 81.
constexpr QSize kClientSize(303, 87);

} // namespace

ChangeDirectoryDialog::ChangeDirectoryDialog(Apply apply, QWidget* parent)
    : QDialog(parent), m_apply(std::move(apply)), m_field(new QLineEdit(this)),
      m_ok(new QPushButton(tr("Ok"), this)), m_cancel(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("frmCD"));
    setWindowTitle(tr("Change directory"));
    // A small fixed tool window: no minimise or maximise button, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);

    auto* prompt = new QLabel(tr("Choose directory (from root or current path):"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    prompt->setGeometry(11, 9, 285, 17);
    prompt->setBuddy(m_field);

    m_field->setObjectName(QStringLiteral("Text1"));
    m_field->setAccessibleName(tr("Directory"));
    m_field->setGeometry(8, 32, 289, 19);

    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(16, 56, 89, 25);
    // Ok is the default button, so Enter in the field presses it; Cancel is kept from becoming the
    // default when it has focus.
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_cancel->setGeometry(200, 56, 89, 25);
    m_cancel->setAutoDefault(false);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_apply(m_field->text());
        accept();
    });
    // Escape rejects the dialog as well: QDialog maps it to reject().
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus set before the dialog is shown takes effect when it appears, so typing starts in the
    // field.
    m_field->setFocus();
}

void ChangeDirectoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

} // namespace vxn::gui
