#pragma once

// The operating system's threads as the procedure threads need them: started with a given
// stack size, joined once. POSIX threads on Linux, the C runtime's threads on Windows.

#include <cstddef>

#ifdef _WIN32
namespace rt::detail {
using NativeThread = void*; // the thread's HANDLE
}
#else
#include <pthread.h>
namespace rt::detail {
using NativeThread = pthread_t;
}
#endif

namespace rt::detail {

// Runs entry(argument) on a new thread whose own code has `stackBytes` of stack. Returns
// false, with nothing started, when the system refuses.
bool startNativeThread(void (*entry)(void*), void* argument, std::size_t stackBytes,
                       NativeThread& thread);

// Waits for the thread to return and releases it.
void joinNativeThread(NativeThread thread);

} // namespace rt::detail
