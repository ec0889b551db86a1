#pragma once

// Procedure threads: numbering (lowest free from 2), start gate and the final join.

namespace rt::detail {

void markGuiThread();
// Waits, running the GUI, until every procedure thread has returned, then joins them all.
void finishProcedureThreads();

} // namespace rt::detail
