#pragma once

#include "resizer/core/filepart.h"
#include "resizer/core/partsplitter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace resizer {

class SplitJob;

// frmRs, the part copier's one window "Copy Part of file": the source path field, the part list, the
// position fields and buttons, and the status line. The window holds the part list and the chosen
// file; reading numbers, measuring the file and splitting are done by the plain classes it calls.
//
// A split runs on a worker (SplitJob) with its own copy of the path and the parts. While it runs the
// path field is read-only and the position fields and buttons are disabled, so the status line shows
// the split's progress undisturbed; closing the window stops the split at its next chunk.
class ResizerWindow : public QWidget {
    Q_OBJECT

  public:
    // `commandLine` is the whole command line after the program's name: the source path.
    explicit ResizerWindow(const QString& commandLine, SplitOptions splitOptions = {},
                           QWidget* parent = nullptr);
    ~ResizerWindow() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void centreOnScreen();

    void onPathChanged();
    void onPositionChanged(int index);
    void onOk();
    void onDeleteSelected();
    void onDeleteAll();
    void showPartsStatus();
    void splitFile();
    void onPartStarted(int part, int count);
    void onSplitFinished(const SplitResult& result);

    void setSplitting(bool splitting);
    // Status line text; the tooltip carries `detail`, or the text itself, since a long text is cut.
    void setStatus(const QString& text, const QString& detail = {});

    QLineEdit* m_text1 = nullptr;
    QListWidget* m_list1 = nullptr;
    QFrame* m_picture1 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
    std::array<QLineEdit*, 2> m_tent{};
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_command3 = nullptr;
    QPushButton* m_command4 = nullptr;

    QString m_chosenFilePath;           // ChosenFilePath: empty when no file is chosen
    std::int64_t m_chosenFileSize = -1; // ChosenFileSize: -1 when no file is chosen
    std::vector<FilePart> m_parts;      // in List1's order
    SplitOptions m_splitOptions;
    SplitJob* m_job = nullptr; // child of the window while a split runs
    QString m_lastProgress;
    QPointer<QWidget> m_focusBeforeSplit; // locking the controls moves the focus; it comes back after
};

} // namespace resizer
