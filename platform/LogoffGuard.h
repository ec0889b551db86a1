#pragma once

// Refuses the desktop session's request to log off or shut down while Quorvane runs.

#include <functional>

namespace platform {

// Installs the guard on the running application. When the session lets the program talk to
// the user, `warn` runs first (it tells the user why, and returns once the user has seen it);
// the refusal follows either way.
void installLogoffGuard(std::function<void()> warn);

} // namespace platform
