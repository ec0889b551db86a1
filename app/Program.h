#pragma once

namespace app {

// The program body: prepares the services, switches full-window dragging off for the run,
// runs the main frame's procedure until it returns, then undoes its preparations.
void ProgramBody(void (*mainProcedure)());

// The whole process around the body: command line ("--help"/"-h" and "--version"/"-V" print a
// short text; everything else is ignored), runtime, services, per-thread values. Returns the exit code, 0
// also when the window system cannot start (one line on stderr then).
int RunProgram(int argc, char** argv, void (*mainProcedure)());

} // namespace app
