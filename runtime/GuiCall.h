#pragma once

// Runs work on the GUI thread for a caller on any thread. A procedure thread posts the work
// and waits for it; the GUI thread runs it directly. If the GUI side is gone before the work
// ran, the caller gets the fallback instead of blocking forever.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QEventLoop;

namespace rt::detail {

bool onGuiThread();
// Runs a local event loop on the GUI thread until wakeLoop() ends it. When it ends for another
// reason, the application was told to quit (the session ending the program, say): then every
// window is asked to close the normal way, once. Callers wait in a loop on their own condition.
void runLoop(QEventLoop& loop);
// Ends a loop run by runLoop(), from any thread (the loop must still exist when it is posted).
void wakeLoop(QEventLoop* loop);
// Queues `task` for the GUI thread, which runs such tasks in slices between its input (see
// GuiTasks.h); it runs when the GUI thread next waits. Qt may
// destroy a task on the posting thread, so what a task holds must be safe to drop on either.
void postToGui(std::unique_ptr<struct GuiTask> task);
// Asks every window to close the normal way (once), releasing message boxes: the program ends.
void closeEverything();

struct GuiTask {
    virtual ~GuiTask() = default;
    virtual void run() = 0;
};

template <class R> class GuiResult {
public:
    void set(R value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        done_ = true;
        ready_.notify_all();
    }
    void abandon() {
        std::lock_guard lock(mutex_);
        done_ = true;
        ready_.notify_all();
    }
    std::optional<R> wait() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return done_; });
        return std::move(value_);
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool done_ = false;
    std::optional<R> value_;
};

template <class R, class F> struct ResultTask final : GuiTask {
    ResultTask(F f, std::shared_ptr<GuiResult<R>> r) : work(std::move(f)), result(std::move(r)) {}
    ~ResultTask() override {
        if (!ran)
            result->abandon();
    }
    void run() override {
        ran = true;
        result->set(work());
    }
    F work;
    std::shared_ptr<GuiResult<R>> result;
    bool ran = false;
};

// Returns what `work` returned, or `fallback` when the GUI side could not run it.
template <class R, class F> R callOnGui(F work, R fallback) {
    if (onGuiThread())
        return work();
    auto result = std::make_shared<GuiResult<R>>();
    postToGui(std::make_unique<ResultTask<R, F>>(std::move(work), result));
    std::optional<R> value = result->wait();
    return value ? std::move(*value) : std::move(fallback);
}

template <class F> void callOnGui(F work) {
    callOnGui<bool>(
        [w = std::move(work)]() mutable {
            w();
            return true;
        },
        false);
}

} // namespace rt::detail
