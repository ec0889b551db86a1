#pragma once

// The activation of a window that has just been shown. When many windows open at once, each
// activation costs Qt a walk over every widget of the program and repaints two windows: while
// more of the procedures' work waits, only the newest shown window is activated, once that
// work has run (half a second at the latest). A window shown on its own is activated at once;
// under X the program's first window once its first exposure has been painted.

class QWidget;

namespace rt {

void activateShown(QWidget* window); // GUI thread only

// A box or dialog shown meanwhile keeps the focus it was given: a window whose activation
// still waits is not activated over it.
void forgetShownActivation(); // GUI thread only

} // namespace rt
