#include "app/ThreadValues.h"

#include <optional>

namespace app {

namespace {
thread_local std::optional<ThreadValues> values;
}

ThreadValues& CurrentThreadValues() {
    if (!values)
        values.emplace();
    return *values;
}

void CreateThreadValues() {
    values.emplace();
}

void ReleaseThreadValues() {
    values.reset();
}

} // namespace app
