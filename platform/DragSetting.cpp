#include "platform/DragSetting.h"

#include "platform/ProfileFile.h"
#include "platform/ProfileLookup.h"

#include <charconv>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

namespace platform {

namespace {

constexpr std::string_view StoreFile = "Desktop.INI";
constexpr std::string_view StoreSection = "Desktop";
constexpr std::string_view StoreKey = "DragFullWindows";

// The number the value starts with, as on or off: "0" and text that is no number are off,
// any other number is on.
std::int32_t asOnOff(std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (end == text.data())
        return 0;
    return error == std::errc::result_out_of_range || number != 0 ? 1 : 0;
}

// Makes the store durable beside the program. Nobody waits for it: a sync still running when
// dragging is switched back on at the exit is moot by then.
void syncInTheBackground() {
    // Named here: getenv() on the thread would not be safe against a setenv() on thread 1.
    const std::string store = resolveProfilePath(StoreFile);
    try {
        std::thread([store] { syncProfileFile(store); }).detach();
    } catch (const std::system_error&) {
        syncProfileFile(store); // no thread to be had
    }
}

} // namespace

bool queryDragFullWindows(std::int32_t& value) try {
    const ProfileLookup found = lookupProfileString(StoreSection, StoreKey, StoreFile);
    switch (found.status) {
    case ProfileStatus::Unreadable:
        return false;
    case ProfileStatus::Missing:
        value = 1; // the desktop's own default
        return true;
    case ProfileStatus::Found:
        value = asOnOff(found.value);
        return true;
    }
    return false;
} catch (const std::bad_alloc&) {
    return false; // as an unreadable store
}

// Without `persist` there is nothing to change: no running desktop reads this store.
// Every reader sees a switch at once, and a killed program leaves it stored. Switching off is
// made durable on a thread of its own, so that the program's first paint does not wait for the
// disk; switching on is not synced at all: lost in a crash of the system, it may leave dragging
// off, as such a crash during the run would. Neither waits for the disk to take the new store
// before its name either: a crash before then may leave the store empty, which reads as on.
bool setDragFullWindows(bool on, bool persist) try {
    if (!persist)
        return true;
    ProfileTransaction transaction(StoreFile);
    transaction.withoutSync();
    transaction.allowEmptyAfterCrash(); // an empty store reads as on
    if (!transaction.write(StoreSection, StoreKey, on ? "1" : "0") || !transaction.commit())
        return false;
    if (!on)
        syncInTheBackground();
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

} // namespace platform
