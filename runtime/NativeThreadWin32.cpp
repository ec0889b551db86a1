#include "runtime/NativeThread.h"

#include <windows.h>

#include <process.h>

#include <cstdint>
#include <memory>

namespace rt::detail {

namespace {

struct Entry {
    void (*entry)(void*);
    void* argument;
};

unsigned __stdcall trampoline(void* raw) {
    const std::unique_ptr<Entry> e(static_cast<Entry*>(raw));
    e->entry(e->argument);
    return 0;
}

} // namespace

// _beginthreadex rather than CreateThread: the thread uses the C runtime, which must set up
// and free its per-thread state. Windows takes the size as the stack's initial commit and
// reserves the executable's default around it.
bool startNativeThread(void (*entry)(void*), void* argument, std::size_t stackBytes,
                       NativeThread& thread) {
    auto e = std::make_unique<Entry>(Entry{entry, argument});
    unsigned id = 0;
    const std::uintptr_t handle =
        _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &trampoline, e.get(), 0, &id);
    if (handle == 0)
        return false;
    e.release(); // the thread owns it now
    thread = reinterpret_cast<NativeThread>(handle);
    return true;
}

void joinNativeThread(NativeThread thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

} // namespace rt::detail
