#pragma once

#include "tests/support/qttesttools.h"

#include <QDir>
#include <QFile>
#include <QString>

// Small helpers for fixtures made in a temporary folder.

inline void MakeFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

inline void MakeFiles(const QString& folder, const QStringList& names) {
    QDir().mkpath(folder);
    for (const QString& name : names)
        MakeFile(folder + QLatin1Char('/') + name);
}

// Lets the event loop run until `done` holds or the time is up; returns whether it held.
template <typename Condition> bool WaitFor(Condition done, int milliseconds = 5000) {
    return vxn::test::PumpUntil(done, milliseconds);
}

#include <ostream>

namespace vxn::gui {

// Readable strings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

} // namespace vxn::gui
