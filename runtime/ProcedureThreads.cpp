#include "runtime/ProcedureThreads.h"

#include "runtime/GuiCall.h"
#include "runtime/Runtime.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace rt {

namespace {

thread_local int threadNumber = 0;

std::mutex registryMutex;
std::set<int> usedNumbers;
std::vector<pthread_t> finishedThreads; // returned, not joined yet
std::atomic<int> running{0};
ThreadHooks hooks;

int takeLowestFreeNumber() {
    int n = 2;
    for (int used : usedNumbers) {
        if (used < n)
            continue;
        if (used != n)
            break;
        ++n;
    }
    usedNumbers.insert(n);
    return n;
}

void joinFinished() {
    std::vector<pthread_t> done;
    {
        std::lock_guard lock(registryMutex);
        done.swap(finishedThreads);
    }
    // These threads have run their procedure to the end; joining only collects them.
    for (pthread_t thread : done)
        pthread_join(thread, nullptr);
}

struct Start {
    void (*procedure)();
    int number;
    std::mutex mutex;
    std::condition_variable gate;
    bool released = false;
};

// Runs nothing: posted by an ending thread so that a GUI thread waiting for it wakes up.
struct WakeTask final : detail::GuiTask {
    void run() override {}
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

void* threadMain(void* argument) {
    auto* start = static_cast<Start*>(argument);
    threadNumber = start->number;
    if (hooks.started)
        hooks.started();
    {
        std::unique_lock lock(start->mutex);
        start->gate.wait(lock, [start] { return start->released; });
    }
    void (*procedure)() = start->procedure;
    delete start;
    procedure();
    if (hooks.ending)
        hooks.ending();
    {
        std::lock_guard lock(registryMutex);
        usedNumbers.erase(threadNumber);
        finishedThreads.push_back(pthread_self());
    }
    running.fetch_sub(1);
    detail::postToGui(std::make_unique<WakeTask>());
    return nullptr;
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
    // glibc carves the thread's static TLS and its bookkeeping out of the requested stack, so
    // the procedure gets its full budget only with that overhead on top.
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    std::size_t size = stackBytes + PTHREAD_STACK_MIN;
    size = (size + page - 1) / page * page;

    auto* start = new Start{procedure, 0, {}, {}, false};
    {
        std::lock_guard lock(registryMutex);
        start->number = takeLowestFreeNumber();
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size);
    pthread_t thread;
    running.fetch_add(1);
    const int failed = pthread_create(&thread, &attributes, &threadMain, start);
    pthread_attr_destroy(&attributes);
    if (failed) {
        running.fetch_sub(1);
        std::lock_guard lock(registryMutex);
        usedNumbers.erase(start->number);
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
