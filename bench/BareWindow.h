#pragma once

// The baseline for a demonstration window: the same widgets as its definition declares, built
// directly on the GUI thread with plain Qt calls: no procedure thread, no event queue, no
// settings file, no framework.

#include "runtime/Definition.h"

class QWidget;

namespace bench {

// Builds and shows the window, owned by `frame`, with the focus in its first list; activates it
// unless `activate` is false.
QWidget* openBareWindow(const rt::WindowDef& definition, QWidget* frame, bool activate = true);

} // namespace bench
