#pragma once

// Values every thread has its own copy of, starting at 0 (or empty) on each new thread:
// nothing passes from a starting thread to the one it starts.

#include "app/ErrorStatus.h"

#include <cstdint>

namespace app {

struct ThreadValues {
    // Created in this order, released when the thread ends.
    ErrorStatus errorStatus;
    std::uint8_t threadRequest = 0;
    std::uint8_t threadResponse = 0;
    std::int32_t threadVcrRequest = 0;
};

// The calling thread's values, created on first use if the thread's start did not create them.
ThreadValues& CurrentThreadValues();
inline std::uint8_t& ThreadRequest() {
    return CurrentThreadValues().threadRequest;
}
inline std::uint8_t& ThreadResponse() {
    return CurrentThreadValues().threadResponse;
}
inline std::int32_t& ThreadVcrRequest() {
    return CurrentThreadValues().threadVcrRequest;
}
inline ErrorStatus& ThreadErrorStatus() {
    return CurrentThreadValues().errorStatus;
}

// Thread start and end hooks.
void CreateThreadValues();
void ReleaseThreadValues();

} // namespace app
