/*
 * Provides the single fixed-size window: a path field, a list of parts, a side panel for entering
 * parts, and a status line. Changing the path measures the file, and a size of -1 means there is
 * no usable file. Editing a position field converts an "h" value to decimal and refreshes the size
 * hint. Ok appends a FilePart to m_parts and a row to the list at the same index, and the delete
 * buttons remove from both, so list row i always describes m_parts[i]. Start creates a child
 * SplitJob whose partStarted and finished signals drive the status line, and closing the window
 * stops and deletes a running job.
 */
#include "resizer/window/resizerwindow.h"

#include "resizer/core/measurefile.h"
#include "resizer/core/positionrule.h"
#include "resizer/window/splitjob.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstring>
#include <limits>

namespace resizer {

namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* MakeLabel(const QString& name, const QString& accessibleName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAccessibleName(accessibleName);
    return label;
}

QPushButton* MakeButton(const QString& name, const QString& accessibleName, const QString& text,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    return button;
}

// The part-size hint and a part list entry, in the window's language.
QString PartSizeText(std::int64_t size) {
    return ResizerWindow::tr("Part size: %1").arg(size);
}

QString PartText(const FilePart& part) {
    return ResizerWindow::tr("from %1 to %2 with size %3").arg(part.start).arg(part.end).arg(part.size);
}

void MakeGrey(QLabel* label) {
    QPalette palette = label->palette();
    // Copies the disabled text colour into the normal text role, so the hint looks greyed out
    // while the label stays enabled.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
}

} // namespace

ResizerWindow::ResizerWindow(const QString& commandLine, SplitOptions splitOptions, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_splitOptions(std::move(splitOptions)) {
    setObjectName("frmRs");
    setWindowTitle(tr("Copy Part of file"));
    buildControls();

    m_text1->setText(commandLine);
    // The path field is connected only after setText, so this call is the one place the initial
    // path gets measured.
    onPathChanged(); // also when the command line is empty and setText changed nothing
    connect(m_text1, &QLineEdit::textChanged, this, &ResizerWindow::onPathChanged);
    for (int i = 0; i < 2; ++i)
        connect(m_tent[i], &QLineEdit::textChanged, this, [this, i] { onPositionChanged(i); });
    connect(m_command3, &QPushButton::clicked, this, &ResizerWindow::onOk);
    connect(m_command1, &QPushButton::clicked, this, &ResizerWindow::onDeleteSelected);
    connect(m_command4, &QPushButton::clicked, this, &ResizerWindow::onDeleteAll);
    connect(m_command2, &QPushButton::clicked, this, &ResizerWindow::splitFile);

    centreOnScreen();
}

ResizerWindow::~ResizerWindow() = default; // a running SplitJob is a child: its destructor stops and joins it

void ResizerWindow::buildControls() {
    m_text1 = new QLineEdit(this);
    m_text1->setObjectName("Text1");
    m_text1->setAccessibleName(tr("Source file path"));

    m_list1 = new QListWidget(this);
    m_list1->setObjectName("List1");
    m_list1->setAccessibleName(tr("Parts to copy"));
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);

    m_picture1 = new QFrame(this);
    m_picture1->setObjectName("Picture1");
    m_picture1->setAccessibleName(tr("Part entry"));
    m_picture1->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    m_label2 =
        MakeLabel("Label2", tr("Hint: the file begins from byte 1"), tr("File begins from 1"), m_picture1);
    MakeGrey(m_label2);
    m_label4 = MakeLabel("Label4", tr("First byte caption"), tr(" Make part from"), m_picture1);
    m_label5 = MakeLabel("Label5", tr("Last byte caption"), tr(" to"), m_picture1);
    for (int i = 0; i < 2; ++i) {
        // Both fields start at "1", which matches the initial hint PartSizeText(1), since 1 - 1 +
        // 1 = 1.
        m_tent[i] = new QLineEdit("1", m_picture1);
        m_tent[i]->setObjectName(QString("tent%1").arg(i));
    }
    m_tent[0]->setAccessibleName(tr("First byte of the next part"));
    m_tent[1]->setAccessibleName(tr("Last byte of the next part"));
    m_label4->setBuddy(m_tent[0]);
    m_label5->setBuddy(m_tent[1]);
    m_command3 = MakeButton("Command3", tr("Add part"), tr("Ok"), m_picture1);
    m_label6 = MakeLabel("Label6", tr("Size of the next part"), PartSizeText(1), m_picture1);
    m_label6->setAlignment(Qt::AlignCenter);
    m_label3 =
        MakeLabel("Label3", tr("Hint: hexadecimal values"), tr("To enter HEX value type H"), m_picture1);
    m_label3->setAlignment(Qt::AlignCenter);
    MakeGrey(m_label3);
    m_command1 = MakeButton("Command1", tr("Delete selected part"), tr("Delete selected part"), m_picture1);
    m_command4 = MakeButton("Command4", tr("Delete all parts"), tr("Delete All parts"), m_picture1);
    m_command2 = MakeButton("Command2", tr("Start splitting"), tr("Start Spltting"), m_picture1);
    QFont bold = m_command2->font();
    bold.setBold(true);
    m_command2->setFont(bold);

    // The panel is as wide as its longest text, the largest part size included, so a long number
    // never widens the fixed window.
    const QFontMetrics metrics(font());
    // The texts are measured as shown, so a translation that runs longer still fits.
    int panelText = metrics.horizontalAdvance(PartSizeText(std::numeric_limits<std::int64_t>::max()));
    // The panel width is the widest of the size hint at the largest 64-bit value and every fixed
    // caption in the panel.
    for (const QLabel* label : {m_label2, m_label3, m_label4, m_label5})
        panelText = std::max(panelText, metrics.horizontalAdvance(label->text()));
    for (const QPushButton* button : {m_command1, m_command3, m_command4})
        panelText = std::max(panelText, metrics.horizontalAdvance(button->text()));
    // The start button is bold, so it is measured with the bold font it is drawn in.
    panelText = std::max(panelText, QFontMetrics(bold).horizontalAdvance(m_command2->text()));

    auto* panel = new QVBoxLayout(m_picture1);
    panel->addWidget(m_label2);
    panel->addSpacing(4);
    panel->addWidget(m_label4);
    panel->addWidget(m_tent[0]);
    panel->addWidget(m_label5);
    panel->addWidget(m_tent[1]);
    panel->addWidget(m_command3);
    panel->addWidget(m_label6);
    panel->addWidget(m_label3);
    panel->addStretch(1);
    panel->addWidget(m_command1);
    panel->addWidget(m_command4);
    panel->addSpacing(8);
    panel->addWidget(m_command2);
    const QMargins margins = panel->contentsMargins();
    m_picture1->setFixedWidth(panelText + margins.left() + margins.right() + 2 * m_picture1->frameWidth() +
                              24);

    m_label1 = MakeLabel("Label1", tr("Status"), QString(), this);
    m_label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A long status is cut rather than widening the window; its tooltip has it all.
    m_label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_label1->setMinimumHeight(metrics.height() + 6);

    // The sample is a consistent part with ten-digit positions (4294967296 - 2147483648 + 1 =
    // 2147483649), which gives the list room for entries of that length.
    m_list1->setMinimumWidth(metrics.horizontalAdvance(PartText({2147483648LL, 4294967296LL, 2147483649LL})) +
                             30);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list1, 1);
    middle->addWidget(m_picture1);

    auto* window = new QVBoxLayout(this);
    window->addWidget(m_text1);
    window->addLayout(middle, 1);
    window->addWidget(m_label1);
    window->setSizeConstraint(QLayout::SetFixedSize); // single fixed border: the user cannot resize
}

void ResizerWindow::centreOnScreen() {
    // adjustSize first makes rect() the final fixed size, so the window's centre lands on the
    // centre of the screen's available area.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ResizerWindow::setStatus(const QString& text, const QString& detail) {
    m_label1->setText(text);
    // When there is no separate detail, the tooltip repeats the status, so a cut-off status can
    // still be read in full.
    m_label1->setToolTip(detail.isEmpty() ? text : detail);
}

void ResizerWindow::onPathChanged() {
    const QString text = m_text1->text();
    // encodeName gives the path in the file system's local 8-bit encoding, the same encoding main
    // decoded it from.
    m_chosenFileSize = MeasureFile(QFile::encodeName(text).toStdString());
    if (m_chosenFileSize <= -1) {
        setStatus(tr("no file"));
        m_chosenFilePath.clear();
    } else {
        setStatus(tr("%1 bytes").arg(m_chosenFileSize));
        m_chosenFilePath = text;
    }
}

void ResizerWindow::onPositionChanged(int index) {
    const std::string text = m_tent[index]->text().toStdString();
    if (const auto decimal = PositionRule::hexReplacement(text)) {
        // The decimal text from to_string never ends in "h", so the re-entered call goes on to the
        // size hint instead of converting again.
        m_tent[index]->setText(FromStd(*decimal)); // runs this rule again on the decimal text
        return;
    }
    const auto size =
        PositionRule::partSize(text, m_tent[0]->text().toStdString(), m_tent[1]->text().toStdString());
    m_label6->setText(size ? PartSizeText(*size) : tr("no part size"));
}

void ResizerWindow::onOk() {
    const auto part =
        PositionRule::partFromFields(m_tent[0]->text().toStdString(), m_tent[1]->text().toStdString());
    if (!part)
        return;
    // Appending to both containers keeps list row i matched with m_parts[i], which
    // onDeleteSelected relies on.
    m_parts.push_back(*part);
    m_list1->addItem(PartText(*part));
    showPartsStatus();
}

void ResizerWindow::onDeleteSelected() {
    const QList<QListWidgetItem*> selected = m_list1->selectedItems();
    if (!selected.isEmpty()) {
        const int row = m_list1->row(selected.first());
        // takeItem only detaches the row, so the item is deleted here, and the same row index is
        // then erased from m_parts.
        delete m_list1->takeItem(row);
        m_parts.erase(m_parts.begin() + row);
    }
    showPartsStatus();
}

void ResizerWindow::onDeleteAll() {
    m_list1->clear();
    m_parts.clear();
    showPartsStatus();
}

void ResizerWindow::showPartsStatus() {
    // Without a file there is no size to show; "-1 bytes" would read as a measurement.
    const QString file = m_chosenFileSize < 0 ? tr("no file") : tr("%1 bytes").arg(m_chosenFileSize);
    // %n chooses the translated singular or plural form from the number of parts.
    setStatus(file + QStringLiteral("   ") + tr("%n parts", nullptr, int(m_parts.size())));
}

void ResizerWindow::splitFile() {
    // At most one split runs at a time, and its buttons are also disabled while it runs.
    if (m_job)
        return;
    // The split uses the path from the last successful measurement; the job opens the file again
    // and reports its own error if the file has gone since.
    if (m_chosenFileSize == -1) {
        setStatus(tr("No file"));
        return;
    }
    m_job = new SplitJob(QFile::encodeName(m_chosenFilePath).toStdString(), m_parts, m_splitOptions, this);
    connect(m_job, &SplitJob::partStarted, this, &ResizerWindow::onPartStarted);
    connect(m_job, &SplitJob::finished, this, &ResizerWindow::onSplitFinished);
    // Cleared so that a Done status built from m_lastProgress never shows text left over from an
    // earlier split.
    m_lastProgress.clear();
    setSplitting(true);
    m_job->start();
}

void ResizerWindow::onPartStarted(int part, int count) {
    m_lastProgress = tr("Copying block %1 from %2").arg(part).arg(count);
    setStatus(m_lastProgress);
}

void ResizerWindow::onSplitFinished(const SplitResult& result) {
    // Parts are read back from the job, so each written[i] is compared with the exact part it was
    // copied for.
    const std::vector<FilePart> parts = m_job->parts();
    // Deleting the job now would destroy the object that is still emitting this signal.
    m_job->deleteLater(); // we are inside its signal
    m_job = nullptr;
    setSplitting(false);

    switch (result.status) {
    case SplitResult::Status::Done: {
        // The status keeps the last progress text; parts the source could not fill are named, so a
        // short part file is never taken for a whole one.
        QStringList shortParts;
        // written has one entry per finished part, in list order; a 100-byte part that got only 40
        // bytes reads "part 1 has 40 of 100 bytes".
        for (std::size_t i = 0; i < result.written.size(); ++i) {
            if (result.written[i] < parts[i].size)
                shortParts
                    << tr("part %1 has %2 of %3 bytes").arg(i + 1).arg(result.written[i]).arg(parts[i].size);
        }
        if (!shortParts.isEmpty())
            setStatus(tr("%1 - the file ends early: %2")
                          .arg(m_lastProgress, shortParts.join(QStringLiteral(", "))));
        break;
    }
    case SplitResult::Status::Failed: {
        const QString cause = QString::fromLocal8Bit(std::strerror(result.error));
        // part 0 is the case where the source could not be opened, so no part file was touched.
        const QString detail = result.part == 0
                                   ? tr("Cannot open the source: %1").arg(cause)
                                   : tr("Part %1: %2; part files before it are complete, it was not written")
                                         .arg(result.part)
                                         .arg(cause);
        setStatus(tr("Error reading file"), detail);
        break;
    }
    case SplitResult::Status::Stopped:
        break; // only when the window closes
    }
}

void ResizerWindow::setSplitting(bool splitting) {
    // The focus is saved before the controls are disabled, because disabling moves it away.
    if (splitting)
        m_focusBeforeSplit = focusWidget();
    // Making the path read-only keeps onPathChanged from changing m_chosenFilePath while the job
    // works on that path.
    m_text1->setReadOnly(splitting);
    for (QLineEdit* field : m_tent)
        field->setEnabled(!splitting);
    for (QPushButton* button : {m_command1, m_command2, m_command3, m_command4})
        button->setEnabled(!splitting);
    // Without this the focus stays where disabling left it: on the path field, all of it selected,
    // where the next key typed would replace the path.
    if (!splitting && m_focusBeforeSplit)
        m_focusBeforeSplit->setFocus(Qt::OtherFocusReason);
}

void ResizerWindow::closeEvent(QCloseEvent* event) {
    if (m_job) {
        // The job is stopped and joined first, and deleting it at once means no finished signal
        // reaches onSplitFinished for a window that is closing.
        m_job->stopAndWait();
        delete m_job; // drops its queued signals
        m_job = nullptr;
    }
    QWidget::closeEvent(event);
}

} // namespace resizer
