#pragma once

// The in-process figures, each a whole run of the program with its own driver.

namespace bench {

// Menu choice "Changing Tabs" -> the tabs window shown with the focus in its list, against the
// same widgets built directly on the GUI thread; pairs interleaved in one run.
int menuChoice(int warmups, int runs);

// `count` tabs windows opened at once: memory, the frame's input latency while they are open,
// then the time to close the frame. `bare` opens the baseline windows instead.
int manyWindows(int count, bool bare);

// Stack used by each demonstration procedure on its own thread, against its budget.
int stackDepth();

} // namespace bench
