#pragma once

// The directories on the way to a profile file on POSIX systems (ProfileFile.cpp).

#include <string>

namespace platform {

// The directory part of a path ("." for a bare name, "/" for a file in the root).
std::string directoryOf(const std::string& path);

// Creates `dir` and any missing parent, each private to the user.
bool makeDirectories(const std::string& dir);

} // namespace platform
