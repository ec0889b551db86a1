#pragma once

// Refuses the desktop session's request to log off or shut down while Quorvane runs,
// with the warning box users expect from it.

#include <functional>

class QWidget;

namespace platform {

// Installs the guard on the running QApplication. `askedWindow` names the window that the
// session asks (the main frame); it may return null.
void installLogoffGuard(std::function<QWidget*()> askedWindow);

} // namespace platform
