#pragma once

// Where the system's profile functions hold the files: many keys of one section written for
// about the cost of one rewrite of the file, since each key write of those functions rewrites
// all of it.

#include "platform/ProfileFile.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The section's lines as the system reads them ("key=value", blanks around '=' gone, comments
// left out), in file order.
std::vector<std::string> profileSectionLines(const std::string& section,
                                             const std::string& fileName);

// Merges the entries into the section as writes of one key after the other would: a key
// keeps its place (the first of its spellings takes the value), a new key goes to the end,
// a key with no value goes in every spelling, and the last entry of a key wins. Writes nothing
// when nothing changes; false when something could not be written, or the whole request is
// refused when one entry cannot be represented.
bool mergeProfileSection(std::string_view section,
                         std::span<const ProfileTransaction::KeyValue> entries,
                         const std::string& fileName);

} // namespace platform
