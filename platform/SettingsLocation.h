#pragma once

// Where the program's settings file is opened. On Linux the profile layer places a bare name
// in the user's profile directory itself. On Windows a bare name would land in the Windows
// directory, which a normal user cannot write, so the name goes into the user's roaming
// application data instead: %APPDATA%\Quorvane\<name>.

#include <string>
#include <string_view>

namespace platform {

// The name to open the settings file `fileName` by. On Windows this is a full path and its
// directory is created when missing; should that fail, the bare name is returned.
std::string settingsFileName(std::string_view fileName);

} // namespace platform
