#include "runtime/EventQueue.h"

#include "runtime/GuiCall.h"

#include <QEventLoop>
#include <QMetaObject>

namespace rt {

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
            {
                std::lock_guard lock(mutex_);
                if (!events_.empty()) {
                    QueuedEvent event = events_.front();
                    events_.pop_front();
                    return event;
                }
                if (closed_)
                    return std::nullopt;
                guiWaiter_ = &loop;
            }
            detail::runLoop(loop);
            std::lock_guard lock(mutex_);
            guiWaiter_ = nullptr;
        }
    }
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !events_.empty() || closed_; });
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
