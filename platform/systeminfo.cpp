#include "platform/systeminfo.h"

#include "platform/launcher.h"

const QStringList& SystemInfo::Programs() {
    // Hardware and system overviews of the common desktops; a resource monitor only as a last resort.
    static const QStringList kPrograms{QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
                                       QStringLiteral("kinfocenter"), QStringLiteral("lshw-gtk"),
                                       QStringLiteral("gnome-system-monitor")};
    return kPrograms;
}

bool SystemInfo::Start(Launcher& launcher) {
    for (const QString& name : Programs()) {
        const QString path = launcher.findExecutable(name);
        if (!path.isEmpty() && launcher.startDetached(path, {}))
            return true;
    }
    return false;
}
