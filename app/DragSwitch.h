#pragma once

// Full-window dragging for the run: switched off at the start if it was on, and on again at
// the end.

namespace app {

// Reads the setting and, when it is on, switches it off. The work (a read and a write of the
// desktop's store) is done on a thread of its own while the frame is being built;
// AwaitDragSwitch() waits for it, as the first window's showing does.
void SwitchDragOff();
// Returns once the switch started by SwitchDragOff() has been made (or found unneeded). Any
// thread.
void AwaitDragSwitch();
// Switches dragging on again if SwitchDragOff() switched it off, once that is done. Any thread.
void RestoreDragSetting();

} // namespace app
