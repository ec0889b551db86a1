#pragma once

// One window's event queue. The widgets push on the GUI thread; the window's procedure waits on
// its own thread. When the procedure is the GUI thread's own (the frame), waiting runs the Qt
// event loop instead, so the GUI thread never sleeps while events are due; and a burst of
// queued events is handed out in slices of about a millisecond, with a turn of the loop
// between two slices, so that input is not held up behind all of them.

#include "runtime/Event.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

class QEventLoop;

namespace rt {

struct QueuedEvent {
    Event event = Event::None;
    int control = 0;
    int value = 0;
};

class EventQueue {
public:
    void push(QueuedEvent event);
    // Waits for the next event; nothing once the queue has been closed and drained.
    std::optional<QueuedEvent> wait();
    // Wakes the waiter; later waits return nothing once the queue is empty.
    void close();

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<QueuedEvent> events_;
    bool closed_ = false;
    QEventLoop* guiWaiter_ = nullptr;
    // When the GUI thread last came back from a turn of its loop here.
    std::chrono::steady_clock::time_point turnEnded_ = std::chrono::steady_clock::now();
};

} // namespace rt
