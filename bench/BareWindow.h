#pragma once

// The baseline for a demonstration window: the same widgets as its definition declares, built
// directly on the GUI thread with plain Qt calls: no procedure thread, no event queue, no
// settings file, no framework.

#include "runtime/Definition.h"

class QWidget;

namespace bench {

// Builds, shows and activates the window, owned by `frame`, with the focus in its first list.
QWidget* openBareWindow(const rt::WindowDef& definition, QWidget* frame);

} // namespace bench
