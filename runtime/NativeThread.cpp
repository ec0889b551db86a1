#include "runtime/NativeThread.h"

#include <unistd.h>

#include <climits>
#include <memory>

namespace rt::detail {

namespace {

struct Entry {
    void (*entry)(void*);
    void* argument;
};

void* trampoline(void* raw) {
    const std::unique_ptr<Entry> e(static_cast<Entry*>(raw));
    e->entry(e->argument);
    return nullptr;
}

} // namespace

bool startNativeThread(void (*entry)(void*), void* argument, std::size_t stackBytes,
                       NativeThread& thread) {
    // glibc carves the thread's static TLS and its bookkeeping out of the requested stack, so
    // the procedure gets its full budget only with that overhead on top.
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    std::size_t size = stackBytes + PTHREAD_STACK_MIN;
    size = (size + page - 1) / page * page;

    auto e = std::make_unique<Entry>(Entry{entry, argument});
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size);
    const int failed = pthread_create(&thread, &attributes, &trampoline, e.get());
    pthread_attr_destroy(&attributes);
    if (failed)
        return false;
    e.release(); // the thread owns it now
    return true;
}

void joinNativeThread(NativeThread thread) {
    pthread_join(thread, nullptr);
}

} // namespace rt::detail
