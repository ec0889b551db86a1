#include "app/WindowProcedure.h"

#include "app/Services.h"

namespace app {

void EnterProcedure(WindowController& controller, std::string_view procedure) {
    ErrorMgr().PushProcedureName(procedure);
    controller.REQUEST = ThreadRequest();
}

void PrepareProcedure(WindowController& controller, const ProcedureLink& link,
                      ControlNumber firstField) {
    controller.FIRSTFIELD = firstField;
    controller.VCRREQUEST = &ThreadVcrRequest();
    controller.ERRORS = &ErrorMgr();
    controller.AttachToolbar(*link.toolbar);
    ThreadRequest() = 0;
    ThreadResponse() = 0;
    controller.OpenManagedWindow(*link.window, nullptr);
}

void FinishInitialize(WindowController& controller, const ProcedureLink& link,
                      std::string_view procedure) {
    Settings().RestorePlacement(procedure, *link.window);
    controller.ArmAlertKeys();
}

void LeaveProcedure(WindowController& controller, const ProcedureLink& link,
                    std::string_view procedure) {
    if (controller.OPENED)
        Settings().SavePlacement(procedure, *link.window);
    ErrorMgr().PopProcedureName();
}

} // namespace app
