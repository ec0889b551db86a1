#pragma once

// Termination signals (a log-out without session management, `kill`, Ctrl+C in a terminal)
// close the program the normal way: the handler only writes a byte to a pipe, and the GUI
// thread, watching the pipe, asks every window to close.

namespace rt::detail {

// Installs the handlers for SIGTERM, and for SIGHUP and SIGINT unless they were ignored at start;
// `close` runs on the GUI thread.
void closeOnSignals(void (*close)());

} // namespace rt::detail
