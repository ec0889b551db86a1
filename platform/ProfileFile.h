#pragma once

// Quorvane's profile-file layer: the only access to its INI files. It reads and writes
// "name=value" entries in "[section]" blocks the way the classic profile-file functions do,
// but every write is atomic (lock, re-read, write a temporary file, rename) so that a crash
// or a second running copy never loses or truncates what the file holds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads a profile buffer's worth of text: at most bufferSize - 1 characters come back.
inline constexpr std::size_t ProfileBufferSize = 1024;

// The directory that holds profile files named without a directory:
// $XDG_CONFIG_HOME/quorvane, or ~/.config/quorvane when XDG_CONFIG_HOME is unset or empty.
std::string profileDirectory();

// A name without a directory lies in profileDirectory(); a name with one is used as given.
std::string resolveProfilePath(std::string_view fileName);

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
// is missing (or the file cannot be read). Cut to bufferSize - 1 characters.
std::string readProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::string_view fileName,
                              std::size_t bufferSize = ProfileBufferSize);

// Sets `key` in `section` to `value`, creating file, section and key as needed; with no value
// the key is removed. Returns false when nothing could be written (or the request cannot be
// represented in the format); a write that changes nothing succeeds and leaves the file alone.
bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, std::string_view fileName);

inline bool deleteProfileKey(std::string_view section, std::string_view key,
                             std::string_view fileName) {
    return writeProfileString(section, key, std::nullopt, fileName);
}

} // namespace platform
