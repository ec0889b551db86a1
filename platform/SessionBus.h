#pragma once

// Whether the D-Bus library under Qt would find the user's session bus. Looks at Qt's X
// connection: only once the QApplication is made.

namespace platform {

// Nothing says where a session bus is: no DBUS_SESSION_BUS_ADDRESS, no bus socket of the user's
// in $XDG_RUNTIME_DIR, and none that an earlier autolaunch announced on this X display. libdbus
// would then autolaunch one through dbus-launch, which holds up the asking thread for seconds
// where it fails and leaves a bus daemon running after the program where it works. False off X.
bool sessionBusOnlyByAutolaunch();

} // namespace platform
