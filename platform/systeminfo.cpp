#include "platform/systeminfo.h"

#include "platform/launcher.h"

namespace vxn::platform {

const QStringList& SystemInfo::programs() {
    // Hardware and system overviews of the common desktops; a resource monitor only as a last resort.
    static const QStringList kPrograms{QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
                                       QStringLiteral("kinfocenter"), QStringLiteral("lshw-gtk"),
                                       QStringLiteral("gnome-system-monitor")};
    return kPrograms;
}

bool SystemInfo::start(Launcher& launcher) {
    for (const QString& name : programs()) {
        const QString path = launcher.findExecutable(name);
        if (!path.isEmpty() && launcher.startDetached(path, {}))
            return true;
    }
    return false;
}

} // namespace vxn::platform
