#include "app/DragSwitch.h"

#include "platform/DragSetting.h"
#include "platform/ProfileFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace app {

namespace {

// The drag setting found at start; only 1 counts as on.
std::atomic<std::int32_t> savedDragSetting = 0;

std::mutex switcherMutex;
std::thread switcher;

// Waits for another copy's lock on the store no longer than the thread it works for would.
void switchOff(std::chrono::milliseconds patience) {
    platform::setProfileLockPatience(patience);
    std::int32_t found = 0;
    platform::queryDragFullWindows(found); // a failed query leaves 0
    savedDragSetting = found;
    if (found == 1)
        platform::setDragFullWindows(false, true);
}

} // namespace

void SwitchDragOff() {
    AwaitDragSwitch();
    savedDragSetting = 0;
    const std::chrono::milliseconds patience = platform::profileLockPatience();
    try {
        const std::lock_guard lock(switcherMutex);
        switcher = std::thread(&switchOff, patience);
    } catch (const std::system_error&) {
        switchOff(patience); // no thread to be had
    }
}

void AwaitDragSwitch() {
    const std::lock_guard lock(switcherMutex);
    if (switcher.joinable())
        switcher.join();
}

void RestoreDragSetting() {
    AwaitDragSwitch();
    if (savedDragSetting == 1)
        platform::setDragFullWindows(true, true);
}

} // namespace app
