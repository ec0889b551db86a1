#include "runtime/SessionBusChoice.h"

#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QtGlobal>

namespace rt::detail {

// Nothing of the program's needs a session bus where none runs: its menu bar is never a global
// one, and Qt 6.4's screen-reader bridge reaches the accessibility bus only through a session
// bus's org.a11y.Bus (an address in AT_SPI_BUS_ADDRESS or on the X root alone never switches it
// on). An autolaunch would only hold the frame up for seconds (dbus-launch failing without a
// home to write to) or leave a bus daemon behind. libdbus reads the address once and keeps it
// for the process: it is given one that fails at once, then the variable is taken back, so that
// programs started from here see the user's own environment.
void settleSessionBus() {
    if (!platform::sessionBusOnlyByAutolaunch())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QDBusConnection::sessionBus();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace rt::detail
