#pragma once

// The body every window procedure runs, and the steps of Initialize and Shutdown that all
// windows share. A window's controller calls these around the base operations, so that each
// override reads like its lifecycle: enter, base, prepare, own set-up, finish.

#include "app/ThreadValues.h"
#include "app/ToolbarManager.h"
#include "app/WindowController.h"
#include "runtime/Window.h"

#include <memory>
#include <span>
#include <string_view>

namespace app {

// What a window's controller adds to the base: its procedure's window and toolbar manager.
struct ProcedureLink {
    rt::Window* window = nullptr;
    ToolbarManager* toolbar = nullptr;
};

// Initialize before the base: push the procedure name, take the thread's request.
void EnterProcedure(WindowController& controller, std::string_view procedure);
// Initialize after the base: first field, navigation request, error manager, toolbar, clear
// the thread's request and response, open the window.
void PrepareProcedure(WindowController& controller, const ProcedureLink& link,
                      ControlNumber firstField);
// Initialize after the window's own set-up: restore the placement, arm the alert keys.
void FinishInitialize(WindowController& controller, const ProcedureLink& link,
                      std::string_view procedure);
// Shutdown after the base: save the placement while the window is still open, pop the name.
void LeaveProcedure(WindowController& controller, const ProcedureLink& link,
                    std::string_view procedure);

// Builds the window, runs the controller's lifecycle, stores the response, destroys the
// controller, then closes the window. `extra` goes to the controller's constructor.
template <class Controller, class... Extra>
void RunWindowProcedure(const rt::WindowDef& definition, std::span<const rt::Binding> bindings,
                        Extra... extra) {
    std::uint8_t& response = ThreadResponse();
    rt::Window window = rt::Window::build(definition, bindings);
    ToolbarManager toolbar;
    auto controller = std::make_unique<Controller>(ProcedureLink{&window, &toolbar}, extra...);
    response = controller->RunWindow();
    controller.reset();
    window.close();
}

} // namespace app
