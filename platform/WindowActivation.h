#pragma once

// Keeps native top-level windows from being activated for as long as a hold lives.
//
// When the active window hides, the window manager picks the window that gets the focus next.
// On X11 the program's own activation request (Qt's) overrides that pick; under Wine it does
// not reach the window manager, but Wine turns the manager's pick to the active window when
// the picked one takes no input. Holding every window but the one that should be active while
// a window hides lets the focus land there.

#include <QtGui/qwindowdefs.h>

#include <vector>

namespace platform {

class ActivationHold {
public:
    explicit ActivationHold(const std::vector<WId>& windows);
    ~ActivationHold();
    ActivationHold(const ActivationHold&) = delete;
    ActivationHold& operator=(const ActivationHold&) = delete;

    // Whether holding does anything here: where it does not, callers need not build one.
    static bool needed();

private:
    std::vector<WId> held_; // the windows this hold disabled, and only those
};

} // namespace platform
