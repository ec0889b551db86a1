/*
 * Publishes the ProcessServices object through a file-level pointer, so ErrorMgr() and Settings()
 * may be called only while it lives; the error status exists independently.
 */
#include "app/Services.h"

namespace app {

namespace {
ProcessServices* services = nullptr;
ErrorStatus globalErrorStatus;
} // namespace

ProcessServices::ProcessServices() {
    services = this;
}

ProcessServices::~ProcessServices() {
    if (services == this)
        services = nullptr;
}

ErrorManager& ErrorMgr() {
    return services->errors;
}
SettingsFile& Settings() {
    return services->settings;
}
ErrorStatus& GlobalErrorStatus() {
    return globalErrorStatus;
}

} // namespace app
