"""The X server going away under the program (a crashed XWayland, a killed Xvfb): it ends by
itself, without a crash, and leaves its files whole and the dragging setting as it found it.

Runs alone on a display of its own: the scenario kills that display's server."""

import os
import signal

import inifiles
import xdesk
from scenario import CALL, PRETTIER, TABS, Scenario, keeps_evidence

# What a program exits with when its X connection breaks (Xlib's and Qt's own code).
DISPLAY_LOST_EXIT = 1


class DisplayLoss(Scenario):
    @keeps_evidence
    def test_the_x_server_dies_under_open_windows_and_a_box(self):
        program, frame = self.start()
        opened = [self.open_window(program, frame, title) for title in (TABS, CALL)]
        self.open_print_log_box(program, opened[1])
        self.open_window(program, frame, PRETTIER)
        self.assertEqual(inifiles.drag_setting(self.config), "0")

        os.kill(xdesk.x_server_pid("Xvfb"), signal.SIGTERM)
        code = program.exit_code()
        self.assertGreaterEqual(code, 0, f"ended by signal {-code}:\n{program.log()}")
        self.assertEqual(code, DISPLAY_LOST_EXIT, program.log())
        self.assertEqual(inifiles.drag_setting(self.config), "1")
        folder = os.path.dirname(inifiles.settings_path(self.config))
        self.assertEqual([f for f in os.listdir(folder) if ".tmp-" in f], [],
                         "temporaries left behind")
        if os.path.exists(inifiles.settings_path(self.config)):
            self.settings()  # parses, or fails the scenario
