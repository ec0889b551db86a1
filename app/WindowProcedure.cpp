/*
 * Wraps the base Initialize and Shutdown with the steps windows share: procedure name, thread
 * values, toolbar and saved placement. What InitializeProcedure pushes and opens,
 * ShutdownProcedure saves and pops.
 */
#include "app/WindowProcedure.h"

#include "app/Services.h"

namespace app {

Verdict InitializeProcedure(WindowController& controller, const ProcedureLink& link,
                            ControlNumber firstField,
                            const std::function<void(rt::Window& window)>& setUp) {
    ErrorMgr().PushProcedureName(link.procedure);
    // Taken before the base Initialize, which copies it to ORIGINALREQUEST, and before the
    // thread's value is cleared below.
    controller.REQUEST = ThreadRequest();
    // The qualified call bypasses virtual dispatch; a plain one would land in the subclass's
    // override again.
    const Verdict verdict = controller.WindowController::Initialize();
    if (verdict != VerdictGoOn)
        return verdict;
    controller.FIRSTFIELD = firstField;
    controller.VCRREQUEST = &ThreadVcrRequest();
    controller.ERRORS = &ErrorMgr();
    controller.AttachToolbar(*link.toolbar);
    ThreadRequest() = 0;
    ThreadResponse() = 0;
    controller.OpenManagedWindow(*link.window, nullptr);
    if (setUp)
        setUp(*link.window);
    Settings().RestorePlacement(link.procedure, *link.window);
    controller.ArmAlertKeys();
    return VerdictGoOn;
}

Verdict ShutdownProcedure(WindowController& controller, const ProcedureLink& link) {
    const Verdict verdict = controller.WindowController::Shutdown();
    if (verdict != VerdictGoOn)
        return verdict;
    if (controller.OPENED)
        Settings().SavePlacement(link.procedure, *link.window);
    ErrorMgr().PopProcedureName();
    return VerdictGoOn;
}

} // namespace app
