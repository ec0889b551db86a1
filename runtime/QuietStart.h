#pragma once

// While Qt starts its window system, what it and the libraries under it write to stderr is held
// back: a start that fails says one line of its own, a start that works passes on what was said.

#include <string>

namespace rt::detail {

// From here on, stderr goes to a file of its own.
void holdStderr();
// Back to the real stderr, with what was held back written there.
void releaseStderr();
// The start failed: `line` (a newline is added) is all that reaches the real stderr, and the
// process ends with exit code 0, as when the window system cannot start.
[[noreturn]] void failStart(const std::string& line);

} // namespace rt::detail
