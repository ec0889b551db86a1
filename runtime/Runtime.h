#pragma once

// The desktop runtime's process-level operations.

#include <cstddef>

namespace rt {

// Initialises the window system. Qt is given the program's path only, none of its arguments.
// When the window system cannot start (no display, a display that refuses, no such platform),
// the process ends with exit code 0 after one line on standard error that says why.
void initialize(const char* programPath);
// Closes the window system: lets every procedure thread finish, drains what they posted and
// joins them, then releases the application object.
void shutdown();

// The calling thread's number: 1 for the GUI thread, the lowest free number from 2 up for a
// procedure thread, 0 for a thread the runtime did not start.
int currentThread();

// Runs before a procedure thread's code and after it, on that thread (per-thread values).
struct ThreadHooks {
    void (*started)() = nullptr;
    void (*ending)() = nullptr;
};
void setThreadHooks(ThreadHooks hooks);

// Starts `procedure` on a new thread whose code gets at least `stackBytes` of stack. The
// call returns once the thread exists; the procedure begins when the GUI thread next waits
// for input. False (and nothing started) when the thread cannot be created.
bool startProcedure(void (*procedure)(), std::size_t stackBytes);
// Number of procedure threads still running.
int runningProcedures();

// What the process exits with when its display goes away while it runs (the X server died):
// Xlib's and Qt's own code for a broken X connection, as any X client ends then.
inline constexpr int DisplayLostExit = 1;
// Runs once, on whatever thread noticed, when the display is lost; the process then ends with
// DisplayLostExit without closing any window: there is none to close or save.
void setDisplayLostHook(void (*hook)());

void beep();

// True while the frame closes its windows to end the program (File > Exit, its close box, the
// session or a signal), on any thread: what they save meanwhile is made durable with the
// program's last save rather than one by one.
bool closingDown();

} // namespace rt
