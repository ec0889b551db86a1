#include "app/Program.h"

#include "app/Services.h"
#include "app/ThreadValues.h"
#include "platform/DragSetting.h"
#include "runtime/Runtime.h"

#include <cstdint>

namespace app {

namespace {
// The drag setting found at start; only 1 counts as on.
std::int32_t savedDragSetting = 0;
} // namespace

void ProgramBody(void (*mainProcedure)()) {
    ErrorMgr().InitializeErrorManager(GlobalErrorStatus());
    Settings().OpenSettings("Quorvane.INI");
    savedDragSetting = 0;
    platform::queryDragFullWindows(savedDragSetting); // a failed query leaves 0
    if (savedDragSetting == 1)
        platform::setDragFullWindows(false, true);
    mainProcedure();
    // Back on before the settings manager writes its own section.
    if (savedDragSetting == 1)
        platform::setDragFullWindows(true, true);
    Settings().CloseSettings();
}

int RunProgram(int& argc, char** argv, void (*mainProcedure)()) {
    if (!rt::initialize(argc, argv))
        return 0;
    {
        ProcessServices services;
        CreateThreadValues();
        rt::setThreadHooks({&CreateThreadValues, &ReleaseThreadValues});
        ProgramBody(mainProcedure);
        rt::shutdown();
        ReleaseThreadValues();
    }
    return 0;
}

} // namespace app
