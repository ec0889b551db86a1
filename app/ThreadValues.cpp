#include "app/ThreadValues.h"

namespace app {

namespace {
// A plain pointer rather than an object with a destructor: where thread-local storage is
// emulated (MinGW builds), a thread-local's destructor runs after the storage itself has been
// freed, and would destroy whatever was allocated there since. The values are released by the
// thread's end hook instead.
thread_local ThreadValues* values = nullptr;
} // namespace

ThreadValues& CurrentThreadValues() {
    if (!values)
        values = new ThreadValues();
    return *values;
}

void CreateThreadValues() {
    delete values;
    values = new ThreadValues();
}

void ReleaseThreadValues() {
    delete values;
    values = nullptr;
}

} // namespace app
