"""The program on an X display that no window manager manages: nothing places its windows but
the program itself."""

import os
import signal

import inifiles
import xdesk
from scenario import Scenario, keeps_evidence
from xdesk import wait_for

FRAME_TITLE = "Orvella Demo APP"


class NoWindowManager(Scenario):
    def frame_place(self, program):
        """The frame's (x, y) once it is mapped, as the X server has it."""
        def mapped():
            if not program.running():
                raise AssertionError(f"program ended ({program.exit_code()})")
            return next((geometry[:2] for win, geometry in xdesk.root_children()
                         if win.title == FRAME_TITLE and xdesk.viewable(win)), None)
        return wait_for("the frame to be mapped", mapped)

    @keeps_evidence
    def test_1_a_lone_stored_coordinate_is_applied(self):
        # The other coordinate stays where the window system put it, and the stored one is
        # written back as it was.
        for stored, axis in (("XPos=20", 0), ("YPos=30", 1)):
            with self.subTest(stored=stored):
                path = inifiles.settings_path(self.config)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(f"[Main]\nMaximize=No\nMinimize=No\n{stored}\n")
                program, _ = self.start(frame=False)
                place = self.frame_place(program)
                self.assertGreater(place[axis], 0, f"the frame at {place}")
                self.assertEqual(place[1 - axis], 0, f"the frame at {place}")
                program.signal(signal.SIGTERM)
                self.assertEqual(program.exit_code(), 0)
                main = dict(self.section("Main"))
                key, value = stored.split("=")
                self.assertEqual(main.get(key), value, f"the frame's section {main}")
