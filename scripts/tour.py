#!/usr/bin/env python3
"""Walks through Quorvane's windows on the current X display and saves numbered screenshots.

Usage: tour.py QUORVANE_BINARY OUTPUT_DIR WORK_DIR   (run by scripts/tour.sh on a private Xvfb)
"""

import hashlib
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import xdesk  # noqa: E402
from xdesk import Program, run, wait_for  # noqa: E402


class Camera:
    def __init__(self, out):
        self.out = out
        self.count = 0
        self.last = None

    def _grab(self):
        return run("import", "-window", "root", "rgb:-", timeout=30, text=False)

    def shoot(self, name, win):
        """Waits until the screen has changed since the last picture and stands still (two
        grabs alike), then saves it cut to `win` with its decoration."""
        state = {"previous": None}

        def settled():
            now = hashlib.sha256(self._grab()).digest()
            ready = now == state["previous"] and now != self.last
            state["previous"] = now
            return ready

        wait_for(f"the screen to settle for {name}", settled, interval=0.1)
        self.last = state["previous"]
        self.count += 1
        path = os.path.join(self.out, f"{self.count:02d}-{name}.png")
        xdesk.screenshot(path, win)
        print(path)
        return path


def tour(binary, out, work):
    camera = Camera(out)
    program = Program(binary, os.path.join(work, "config"), os.path.join(work, "program.log"))
    try:
        frame = program.frame()
        xdesk.activate(frame)
        camera.shoot("frame", frame)

        # The File menu opened from the keyboard highlights its first entry, whose message
        # text stands in the first status zone.
        xdesk.key("alt+f")
        camera.shoot("menu-status-text", frame)
        xdesk.key("Escape", "Escape")

        xdesk.choose_from_bar(frame, "Changing Tabs")
        tabs = program.window("Tabs ...")
        xdesk.activate(tabs)
        xdesk.key("Down", "Down", "Down")  # " Imports": tab 3
        camera.shoot("tabs", tabs)
        xdesk.key("Tab", "space")  # " Hide Sheet"
        camera.shoot("tabs-hide-sheet", tabs)
        xdesk.key("Escape")
        program.gone(tabs)

        xdesk.choose_from_bar(frame, "Call A Procedure")
        call = program.window("Call procedures")
        xdesk.activate(call)
        camera.shoot("call-procedures", call)
        xdesk.click(call, *xdesk.second_list_row(call, 4))  # " Print Log"
        box = program.message_box(over=call)
        camera.shoot("message-box", frame)
        xdesk.activate(box)
        xdesk.key("Return")
        program.gone(box)
        xdesk.activate(call)
        xdesk.key("Escape")
        program.gone(call)

        xdesk.choose_from_bar(frame, "Prettier")
        pretty = program.window("Aesthetics")
        xdesk.activate(pretty)
        camera.shoot("aesthetics", pretty)
        xdesk.key("Escape")
        program.gone(pretty)

        xdesk.choose_exit(frame)
        program.exit_code()
    finally:
        program.kill()


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tour(os.path.abspath(argv[1]), os.path.abspath(argv[2]), os.path.abspath(argv[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
