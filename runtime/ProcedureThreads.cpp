#include "runtime/ProcedureThreads.h"

#include "runtime/Desktop.h"
#include "runtime/GuiCall.h"
#include "runtime/NativeThread.h"
#include "runtime/Runtime.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

namespace rt {

namespace {

thread_local int threadNumber = 0;

std::mutex registryMutex;
// Every number from 2 below nextNumber is in use unless it is in freeNumbers.
int nextNumber = 2;
std::set<int> freeNumbers;
std::vector<detail::NativeThread> finishedThreads; // returned, not joined yet
std::atomic<int> running{0};
ThreadHooks hooks;

// Without a walk over the numbers in use, which would make every start cost more than the last.
int takeLowestFreeNumber() {
    if (freeNumbers.empty())
        return nextNumber++;
    const int n = *freeNumbers.begin();
    freeNumbers.erase(freeNumbers.begin());
    return n;
}

void releaseNumber(int n) {
    if (n == nextNumber - 1) {
        --nextNumber;
        // Free numbers just below it are no longer taken from the set.
        while (!freeNumbers.empty() && *freeNumbers.rbegin() == nextNumber - 1) {
            freeNumbers.erase(std::prev(freeNumbers.end()));
            --nextNumber;
        }
        return;
    }
    freeNumbers.insert(n);
}

void joinFinished() {
    std::vector<detail::NativeThread> done;
    {
        std::lock_guard lock(registryMutex);
        done.swap(finishedThreads);
    }
    // These threads have run their procedure to the end; joining only collects them.
    for (detail::NativeThread thread : done)
        detail::joinNativeThread(thread);
}

struct Start {
    void (*procedure)();
    int number;
    detail::NativeThread thread{}; // set before the gate opens
    std::mutex mutex;
    std::condition_variable gate;
    bool released = false;
};

// Posted by an ending thread so that a GUI thread waiting for it wakes up: the shutdown's
// processEvents() by being an event at all, the frame's closing through the desktop.
struct WakeTask final : detail::GuiTask {
    void run() override { Desktop::instance().changed(); }
};

struct ReleaseTask final : detail::GuiTask {
    explicit ReleaseTask(Start* s) : start(s) {}
    ~ReleaseTask() override { release(); } // also when the GUI side drops it unrun
    void run() override { release(); }
    void release() {
        if (!start)
            return;
        std::lock_guard lock(start->mutex);
        start->released = true;
        start->gate.notify_all();
        start = nullptr;
    }
    Start* start;
};

void threadMain(void* argument) {
    auto* start = static_cast<Start*>(argument);
    threadNumber = start->number;
    if (hooks.started)
        hooks.started();
    {
        std::unique_lock lock(start->mutex);
        start->gate.wait(lock, [start] { return start->released; });
    }
    void (*procedure)() = start->procedure;
    const detail::NativeThread self = start->thread;
    delete start;
    procedure();
    if (hooks.ending)
        hooks.ending();
    {
        std::lock_guard lock(registryMutex);
        releaseNumber(threadNumber);
        finishedThreads.push_back(self);
    }
    running.fetch_sub(1);
    detail::postToGui(std::make_unique<WakeTask>());
}

} // namespace

int currentThread() {
    return threadNumber;
}

void setThreadHooks(ThreadHooks h) {
    hooks = h;
}

int runningProcedures() {
    return running.load();
}

bool startProcedure(void (*procedure)(), std::size_t stackBytes) {
    joinFinished();
    auto* start = new Start{procedure, 0, {}, {}, {}, false};
    {
        std::lock_guard lock(registryMutex);
        start->number = takeLowestFreeNumber();
    }
    running.fetch_add(1);
    // The thread waits at the gate, so it sees its own handle only once this has stored it.
    if (!detail::startNativeThread(&threadMain, start, stackBytes, start->thread)) {
        running.fetch_sub(1);
        std::lock_guard lock(registryMutex);
        releaseNumber(start->number);
        delete start;
        return false;
    }
    // The procedure starts once the GUI thread is back in its event loop.
    detail::postToGui(std::make_unique<ReleaseTask>(start));
    return true;
}

namespace detail {

void markGuiThread() {
    threadNumber = 1;
}

void finishProcedureThreads() {
    // Every ending thread posts a wake-up, so this sleeps until there is something to do.
    while (running.load() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents();
    joinFinished();
}

} // namespace detail

} // namespace rt
