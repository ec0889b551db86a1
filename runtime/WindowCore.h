#pragma once

// State of one window shared between its procedure thread and the GUI thread.

#include "runtime/Definition.h"
#include "runtime/EventQueue.h"
#include "runtime/Window.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace rt {

class WindowHost;

struct WindowCore {
    const WindowDef* definition = nullptr;
    std::vector<Binding> bindings; // fixed at build time
    EventQueue queue;
    // Set while a modal box of the window's own is up (read by the frame's closing).
    std::atomic<bool> blocked{false};
    // While the window's widgets exist (they may go with the frame before the window opens).
    std::atomic<bool> hasWidget{false};
    QPointer<WindowHost> host; // GUI thread only
    // Counts, on the GUI thread, every change that may move what the window's placement reads.
    std::atomic<std::uint32_t> placementChanges{0};
    // The placement as the frame's closing read it when it asked the window to close, and the
    // count then: the procedure takes it with the request, and saves it without asking again
    // unless the window changed meanwhile.
    std::mutex closingMutex;
    std::optional<std::pair<Window::Placement, std::uint32_t>> closingPlacement;

    std::uint8_t* variableOf(int control) const {
        for (const Binding& b : bindings)
            if (b.control == control)
                return b.variable;
        return nullptr;
    }
};

} // namespace rt
