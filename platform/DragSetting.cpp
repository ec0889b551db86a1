#include "platform/DragSetting.h"

#include "platform/ProfileFile.h"
#include "platform/ProfileLookup.h"

#include <charconv>
#include <new>
#include <string_view>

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
bool setDragFullWindows(bool on, bool persist) try {
    if (!persist)
        return true;
    return writeProfileString(StoreSection, StoreKey, on ? "1" : "0", StoreFile);
} catch (const std::bad_alloc&) {
    return false;
}

} // namespace platform
