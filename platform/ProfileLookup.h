#pragma once

// A profile read that tells a missing entry from a file that cannot be read, for callers that
// must not take one for the other (readProfileString gives the default for both).

#include <string>
#include <string_view>

namespace platform {

enum class ProfileStatus { Found, Missing, Unreadable };

struct ProfileLookup {
    ProfileStatus status = ProfileStatus::Missing;
    std::string value; // the whole value when Found
};

// Missing: no file, section or key. Unreadable: the path exists but is no readable file.
ProfileLookup lookupProfileString(std::string_view section, std::string_view key,
                                  std::string_view fileName);

} // namespace platform
