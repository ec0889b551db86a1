#!/usr/bin/env python3
"""Quorvane end to end: the real program on a real X server under a real window manager.

Usage: scenarios.py QUORVANE_BINARY WORKDIR [unittest arguments]

Expects $DISPLAY to be a private X server with an EWMH window manager (tests/with-xvfb.sh --wm).
Each scenario gets its own settings directory under WORKDIR, drives the program only through X
input, and reads back only what the program shows or leaves behind: window titles, geometry and
state, the X focus, bells, its settings files and its exit code. A failing scenario leaves a
screenshot and the program's output in WORKDIR.

The scenarios live in test_settings.py, test_closing.py, test_windows.py and test_session_bus.py;
scenario.py holds what they share. Unittest arguments name them by module and class, as
test_closing.Closing.test_3_...
test_display_loss.py kills the display's X server, and test_no_window_manager.py needs a display
that no window manager manages, so each runs only when named, on a display of its own.
"""

import os
import signal
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario  # noqa: E402
import test_closing  # noqa: E402
import test_display_loss  # noqa: E402
import test_no_window_manager  # noqa: E402
import test_session_bus  # noqa: E402
import test_settings  # noqa: E402
import test_windows  # noqa: E402
import xdesk  # noqa: E402

CASES = (test_settings.Settings, test_closing.Closing, test_windows.Windows,
         test_session_bus.SessionBus)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    scenario.BINARY = os.path.abspath(argv[1])
    scenario.WORKDIR = os.path.abspath(argv[2])
    os.makedirs(scenario.WORKDIR, exist_ok=True)
    runtime = os.path.join(scenario.WORKDIR, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    if not os.environ.get("DISPLAY"):
        print("scenarios.py: no DISPLAY; run it under tests/with-xvfb.sh --wm", file=sys.stderr)
        return 2

    # CTest's timeout or with-xvfb.sh stopping the driver must not leave programs behind.
    def stopped(signum, _frame):
        xdesk.kill_everything()
        os._exit(128 + signum)

    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGHUP, stopped)

    loader = unittest.TestLoader()
    names = argv[3:]
    suite = (loader.loadTestsFromNames(names, sys.modules[__name__]) if names
             else unittest.TestSuite(loader.loadTestsFromTestCase(case) for case in CASES))
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    # A scenario with failing sub-tests counts once.
    failed = len({getattr(case, "test_case", case).id()
                  for case, _ in result.failures + result.errors}
                 | {case.id() for case in result.unexpectedSuccesses})
    # Scenarios that show a known bug count as skipped until the bug is fixed.
    skipped = len(result.skipped) + len(result.expectedFailures)
    for case, _ in result.expectedFailures:
        print(f"known bug: {case.id().rsplit('.', 1)[-1]}")
    passed = result.testsRun - failed - skipped
    line = f"{passed} passed, {failed} failed"
    if skipped:
        line += f", {skipped} skipped"
    print(line)
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
