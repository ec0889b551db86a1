#pragma once

// The desktop's "show window contents while dragging" setting. On Linux no common desktop
// exposes it, so Quorvane keeps it as its own store in the user's profile
// ($XDG_CONFIG_HOME/quorvane/Desktop.INI, section "Desktop", key "DragFullWindows").

#include <cstdint>

namespace platform {

// Reads the setting into `value` (1 on, 0 off). A missing store or key reads as on.
// Returns false, leaving `value` untouched, when the store cannot be read.
bool queryDragFullWindows(std::int32_t& value);

// Switches the setting; with `persist` the change is written to the user's profile and
// announced to running programs. Returns false when it could not be stored. Every reader sees
// the change at once; a switch-off reaches the disk soon after, a switch-on whenever the system
// writes it back (a crash before that may leave dragging off, as a crash during the run does,
// or the store empty, which reads as on).
bool setDragFullWindows(bool on, bool persist);

} // namespace platform
