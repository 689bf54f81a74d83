#pragma once

#include "platform/windowoptions.h"

#include <QList>
#include <QSize>
#include <QString>

#include <utility>

namespace vxn::platform {

// The option keys as the store holds them: the three places (target folder, drive, folder) and the
// options the main window shows as check marks.
struct StoredSettings {
    QString outpath; // "Outpath", the target folder field's text
    QString drive;   // "Drive", the drive selector's mount point
    QString dir;     // "Dir", the folder pane's path
    WindowOptions options;
    // "WindowSize", the main window's client size as "<width>x<height>" in pixels. Not an option key:
    // an invalid size is not written, and a missing or unreadable key keeps the default.
    QSize windowSize;

    bool operator==(const StoredSettings&) const = default;
};

// The per-user settings store: an INI file (QSettings) whose group "Settings" holds every key of
// the program in its text form, "True"/"False" for switches and decimal text for numbers.
//
// Each read and each save opens the file afresh, so one failed save does not taint the next. A store
// that cannot be read gives the defaults; one that cannot be written reports it and leaves everything
// in memory as it was.
class SettingsStore {
  public:
    // The option keys in the order SaveSettings writes them.
    static const QStringList& optionKeys();

    explicit SettingsStore(const QString& iniPath);

    QString path() const { return m_path; }

    // Reads the option keys. A missing key keeps its value from `defaults`; a switch whose text is no
    // truth value reads as off; "DA" other than 2, 3 or 4 reads as 0 (ask).
    StoredSettings loadSettings(const StoredSettings& defaults) const;
    // Writes all option keys, and the window size when it is valid. False when the file could not be
    // written.
    bool saveSettings(const StoredSettings& settings);

    // "App": the program folder written on the first run; empty when missing.
    QString appFolder() const;
    bool setAppFolder(const QString& folder);

    // "BSize": the stored default block size as text, "0" when missing.
    QString blockSizeText() const;
    bool setBlockSize(int blockSize);

    // "WindowSize" text as a size: two positive whole numbers joined by "x"; invalid otherwise.
    static QSize parseWindowSize(const QString& text);
    static QString windowSizeText(const QSize& size);

  private:
    QString text(const QString& key, const QString& missing) const;
    bool writeAll(const QList<std::pair<QString, QString>>& values);

    QString m_path;
};

} // namespace vxn::platform
