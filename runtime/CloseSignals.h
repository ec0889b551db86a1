#pragma once

// Termination signals (a log-out without session management, `kill`, Ctrl+C in a terminal)
// close the program the normal way: the handler only writes a byte to a pipe, and the GUI
// thread, watching the pipe, asks every window to close.

namespace rt::detail {

// Installs the handlers for SIGTERM, and for SIGHUP and SIGINT unless they were ignored at start.
// From here on a signal is kept until closeOnSignals, however early it comes.
void catchCloseSignals();
// Installs them if not done yet, and runs `close` on the GUI thread for every signal caught.
void closeOnSignals(void (*close)());

} // namespace rt::detail
