#pragma once

#include <QStringList>

namespace vxn::platform {

class Launcher;

// The desktop's system-information tool, for the about box's "System Info..." button.
class SystemInfo {
  public:
    // The tools looked for on PATH, best first.
    static const QStringList& programs();
    // Starts the first tool found on PATH that starts; false when none does.
    static bool start(Launcher& launcher);
};

} // namespace vxn::platform
