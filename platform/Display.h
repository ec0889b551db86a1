#pragma once

// Whether the X display the program is meant to use can be opened. Qt ends the process inside
// its own start-up when it cannot connect, so the program looks first.

#include <string>

namespace platform {

// Empty when the display named by $DISPLAY accepts a connection and has the screen it names;
// otherwise one line saying why not.
std::string xDisplayProblem();

} // namespace platform
