#include "platform/WindowActivation.h"

namespace platform {

// The X window manager honours the program's own activation request: nothing to hold.
ActivationHold::ActivationHold(const std::vector<WId>&) {}

ActivationHold::~ActivationHold() = default;

bool ActivationHold::needed() {
    return false;
}

} // namespace platform
