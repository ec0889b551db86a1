#pragma once

// The process-wide services. They are constructed before the program body runs, the error
// manager first, and destroyed in reverse order when the process ends.

#include "app/ErrorManager.h"
#include "app/SettingsFile.h"

namespace app {

class ProcessServices {
public:
    ProcessServices();
    ~ProcessServices();
    ProcessServices(const ProcessServices&) = delete;
    ProcessServices& operator=(const ProcessServices&) = delete;

    ErrorManager errors;
    SettingsFile settings;
};

// The services of the running process (constructed by ProcessServices).
ErrorManager& ErrorMgr();
SettingsFile& Settings();
// The process-wide error-status object the error manager is bound to.
ErrorStatus& GlobalErrorStatus();

} // namespace app
