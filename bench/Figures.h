#pragma once

// The in-process figures, each a whole run of the program with its own driver.

namespace bench {

// Menu choice "Changing Tabs" -> the tabs window shown with the focus in its list, against the
// same widgets built directly on the GUI thread; pairs interleaved in one run.
int menuChoice(int warmups, int runs);

// Who opens the windows: the program (that many menu commands at once), or the baseline's
// bare windows, one per turn of the event loop or all in one go.
enum class Side { Program, BarePerTurn, BareAtOnce };

// `count` tabs windows opened: the time until all are open, memory, the frame's input latency
// meanwhile and once they are open, then File > Exit. Run under timedToProcessEnd().
int manyWindows(int count, Side side);

// Stack used by each demonstration procedure on its own thread, against its budget.
int stackDepth();

} // namespace bench
