#pragma once

// The GUI thread's queue of work posted by procedure threads. Qt would run everything posted
// before a turn of its event loop as one batch, so that with many windows opening at once the
// frame's input waited behind all of them; here the work runs in slices of about a
// millisecond (at least one task) per turn, and input is handled between any two slices.

#include "runtime/GuiCall.h"

#include <functional>

class QObject;

namespace rt::detail {

// Starts taking tasks; slices run in `context`'s thread (the GUI thread).
void openGuiTasks(QObject* context);
// Stops taking tasks and drops those still waiting: their callers get their fallbacks.
// postToGui() (GuiCall.h) queues a task; without an open queue it is dropped at once.

// True while tasks wait for their turn: more of the procedures' work is on its way.
bool guiTasksWaiting();
// Runs `work` on the GUI thread right after the slice that leaves no task waiting, or when the
// queue closes. Only while guiTasksWaiting(): a slice is then sure to come.
void whenGuiTasksDone(std::function<void()> work);
void closeGuiTasks();

} // namespace rt::detail
