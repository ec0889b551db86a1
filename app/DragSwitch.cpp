#include "app/DragSwitch.h"

#include "platform/DragSetting.h"
#include "platform/ProfileFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace app {

namespace {

// The drag setting found at start; only 1 counts as on.
std::atomic<std::int32_t> savedDragSetting = 0;

std::mutex switcherMutex;
std::thread switcher;

// As thread 1 would: in its profile directory (the environment, which thread 1 may change
// meanwhile, is not read here), waiting for another copy's lock no longer than it would.
void switchOff(std::string directory, std::chrono::milliseconds patience) {
    platform::setThreadProfileDirectory(std::move(directory));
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
    std::string directory = platform::profileDirectory();
    const std::chrono::milliseconds patience = platform::profileLockPatience();
    try {
        const std::lock_guard lock(switcherMutex);
        switcher = std::thread(&switchOff, directory, patience);
    } catch (const std::system_error&) {
        switchOff(std::move(directory), patience); // no thread to be had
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
