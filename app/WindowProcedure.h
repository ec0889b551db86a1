#pragma once

// The body every window procedure runs, and the Initialize and Shutdown that all windows share,
// so that a window's overrides only name its procedure (and its own set-up, if it has one).

#include "app/ThreadValues.h"
#include "app/ToolbarManager.h"
#include "app/WindowController.h"
#include "runtime/Window.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace app {

// What a window's controller adds to the base: its procedure's name, window and toolbar
// manager.
struct ProcedureLink {
    std::string_view procedure;
    rt::Window* window = nullptr;
    ToolbarManager* toolbar = nullptr;
};

// Initialize as every window runs it: push the procedure name and take the thread's request;
// the base Initialize (whose answer other than VerdictGoOn is returned at once); first field,
// navigation request, error manager, toolbar, clear the thread's request and response, open the
// window; the window's own set-up, if any; restore the placement, arm the alert keys.
Verdict InitializeProcedure(WindowController& controller, const ProcedureLink& link,
                            ControlNumber firstField,
                            const std::function<void(rt::Window& window)>& setUp = {});
// Shutdown as every window runs it: the base Shutdown first (whose answer other than
// VerdictGoOn is returned at once); then save the placement while the window is still open,
// and pop the procedure name.
Verdict ShutdownProcedure(WindowController& controller, const ProcedureLink& link);

// The body of the procedure named `procedure` (the name under which the error manager knows
// it and the settings section of its placement): builds the window, runs the controller's
// lifecycle, stores the response, destroys the controller, then closes the window. `extra`
// goes to the controller's constructor.
template <class Controller, class... Extra>
void RunWindowProcedure(std::string_view procedure, const rt::WindowDef& definition,
                        std::span<const rt::Binding> bindings, Extra... extra) {
    std::uint8_t& response = ThreadResponse();
    rt::Window window = rt::Window::build(definition, bindings);
    ToolbarManager toolbar;
    auto controller =
        std::make_unique<Controller>(ProcedureLink{procedure, &window, &toolbar}, extra...);
    response = controller->RunWindow();
    controller.reset();
    window.close();
}

} // namespace app
