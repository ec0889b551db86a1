#include "runtime/GuiTasks.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace rt::detail {

namespace {

constexpr auto SliceBudget = std::chrono::milliseconds(1);

std::mutex mutex;
std::deque<std::unique_ptr<GuiTask>> tasks;
QPointer<QObject> target; // set and cleared on the GUI thread, read under the mutex
bool scheduled = false;   // a slice is posted and has not started yet
std::vector<std::function<void()>> whenDone; // GUI thread only

void runSlice();

// Called with the mutex held.
void scheduleSlice() {
    scheduled = true;
    // Posted events that arrive while Qt delivers a batch wait for its next turn, so the next
    // slice comes after whatever input is pending now.
    QMetaObject::invokeMethod(target.data(), &runSlice, Qt::QueuedConnection);
}

void runSlice() {
    const auto deadline = std::chrono::steady_clock::now() + SliceBudget;
    {
        std::lock_guard lock(mutex);
        scheduled = false;
    }
    for (;;) {
        std::unique_ptr<GuiTask> task;
        {
            std::unique_lock lock(mutex);
            if (tasks.empty()) {
                lock.unlock();
                for (auto& work : std::exchange(whenDone, {}))
                    work();
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                if (!scheduled && target)
                    scheduleSlice();
                return;
            }
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task->run();
    }
}

} // namespace

void openGuiTasks(QObject* context) {
    std::lock_guard lock(mutex);
    target = context;
}

void closeGuiTasks() {
    std::deque<std::unique_ptr<GuiTask>> dropped;
    {
        std::lock_guard lock(mutex);
        target = nullptr;
        dropped.swap(tasks);
    }
    for (auto& work : std::exchange(whenDone, {}))
        work();
    // Destroyed outside the lock: a task's destructor wakes its caller, who may post again.
}

bool guiTasksWaiting() {
    std::lock_guard lock(mutex);
    return !tasks.empty();
}

void whenGuiTasksDone(std::function<void()> work) {
    whenDone.push_back(std::move(work));
}

void postToGui(std::unique_ptr<GuiTask> task) {
    std::unique_lock lock(mutex);
    if (!target) {
        lock.unlock();
        return; // the task's destructor tells the caller it did not run
    }
    tasks.push_back(std::move(task));
    if (!scheduled)
        scheduleSlice();
}

} // namespace rt::detail
