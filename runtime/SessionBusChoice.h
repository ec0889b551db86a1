#pragma once

namespace rt::detail {

// Right after the QApplication is made, before anything asks Qt for the session bus: where no
// session bus can be found but by autolaunching one, the program does without.
void settleSessionBus();

} // namespace rt::detail
