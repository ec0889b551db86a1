#include "runtime/ProgramIcon.h"

namespace rt {

QIcon programIcon() {
    // X11 window managers take the icon from each window (_NET_WM_ICON). It is the installed
    // theme icon's picture, built in so that a build that is not installed has it too, and
    // drawn by Qt's SVG icon engine.
    return QIcon(QStringLiteral(":/icons/io.github.quorvane.Quorvane.svg"));
}

} // namespace rt
