#include "platform/WindowActivation.h"

#include <windows.h>

namespace platform {

ActivationHold::ActivationHold(const std::vector<WId>& windows) {
    for (WId id : windows) {
        auto* hwnd = reinterpret_cast<HWND>(id);
        // A window disabled already (by its own box) is someone else's to enable again.
        if (IsWindow(hwnd) && IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE);
            held_.push_back(id);
        }
    }
}

ActivationHold::~ActivationHold() {
    for (WId id : held_)
        if (auto* hwnd = reinterpret_cast<HWND>(id); IsWindow(hwnd))
            EnableWindow(hwnd, TRUE);
}

bool ActivationHold::needed() {
    return true;
}

} // namespace platform
