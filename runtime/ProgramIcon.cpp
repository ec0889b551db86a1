#include "runtime/ProgramIcon.h"

namespace rt {

QIcon programIcon() {
    // X11 window managers take the icon from each window (_NET_WM_ICON). It is the installed
    // theme icon's picture, built in so that a build that is not installed has it too, at the
    // sizes Qt gives them of a scalable icon.
    QIcon icon;
    for (const char* size : {"16", "32", "64", "128"})
        icon.addFile(QStringLiteral(":/icons/icons/%1.png").arg(QLatin1String(size)));
    return icon;
}

} // namespace rt
