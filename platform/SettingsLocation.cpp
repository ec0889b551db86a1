/*
 * Hands the given name back unchanged, copied into a string of its own.
 */
#include "platform/SettingsLocation.h"

namespace platform {

std::string settingsFileName(std::string_view fileName) {
    return std::string(fileName);
}

} // namespace platform
