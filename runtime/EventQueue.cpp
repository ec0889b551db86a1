/*
 * Passes a window's events from push() to wait() in order, under one mutex. A procedure thread
 * sleeps on the condition variable, while the GUI thread runs a local event loop that push() and
 * close() end through guiWaiter_.
 */
#include "runtime/EventQueue.h"

#include "runtime/GuiCall.h"

#include <QEventLoop>
#include <QMetaObject>

namespace rt {

namespace {
// As the slices of the procedure threads' GUI work (GuiTasks.cpp).
constexpr auto SliceBudget = std::chrono::milliseconds(1);
} // namespace

void EventQueue::push(QueuedEvent event) {
    std::lock_guard lock(mutex_);
    if (closed_)
        return;
    events_.push_back(event);
    ready_.notify_one();
    if (guiWaiter_)
        detail::wakeLoop(guiWaiter_);
}

std::optional<QueuedEvent> EventQueue::wait() {
    if (detail::onGuiThread()) {
        for (;;) {
            QEventLoop loop;
            bool sliceUsed = false;
            {
                std::lock_guard lock(mutex_);
                if (!events_.empty()) {
                    // Measured from the last loop turn: after 0.4 ms the front event is returned,
                    // after 1.2 ms it stays queued until the loop has run once.
                    sliceUsed = std::chrono::steady_clock::now() - turnEnded_ >= SliceBudget;
                    if (!sliceUsed) {
                        QueuedEvent event = events_.front();
                        events_.pop_front();
                        return event;
                    }
                } else if (closed_) {
                    return std::nullopt;
                }
                // Set under the same lock as the check above, so an event pushed before the loop
                // starts still finds it to wake.
                guiWaiter_ = &loop;
            }
            // Posted after whatever is pending now: the loop runs that, then comes back here.
            if (sliceUsed)
                detail::wakeLoop(&loop);
            detail::runLoop(loop);
            std::lock_guard lock(mutex_);
            // Cleared under the lock before `loop` goes out of scope, so push() and close() cannot
            // reach a destroyed loop.
            guiWaiter_ = nullptr;
            turnEnded_ = std::chrono::steady_clock::now();
        }
    }
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !events_.empty() || closed_; });
    // Empty here means closed; events queued before close() are still handed out first.
    if (events_.empty())
        return std::nullopt;
    QueuedEvent event = events_.front();
    events_.pop_front();
    return event;
}

void EventQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
    if (guiWaiter_)
        detail::wakeLoop(guiWaiter_);
}

} // namespace rt
