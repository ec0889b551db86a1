/*
 * Reads and switches the setting in Windows itself, keeping no store.
 */
#include "platform/DragSetting.h"

#include <windows.h>

namespace platform {

bool queryDragFullWindows(std::int32_t& value) {
    BOOL on = FALSE;
    if (!SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &on, 0))
        return false;
    value = on ? 1 : 0;
    return true;
}

bool setDragFullWindows(bool on, bool persist) {
    // With flags 0 the switch still takes effect, but is neither stored nor announced.
    return SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on ? TRUE : FALSE, nullptr,
                                 persist ? SPIF_UPDATEINIFILE | SPIF_SENDCHANGE : 0) != FALSE;
}

} // namespace platform
