"""Quorvane on a Wayland session (weston with XWayland, from with-weston.sh), no Qt platform
chosen: the program must take X11 through XWayland, where a window can set and read its
position, so its frame is an X window, its placement goes through the settings file and back,
and its menu answers keys that reach it as X input.

Usage: test_xwayland.py QUORVANE_BINARY placement|menu|xwayland-loss [unittest options]
  placement: on weston's headless backend
  xwayland-loss: XWayland crashing under the program, on weston's headless backend
  menu: on weston's x11 backend, whose keyboard is $QUORVANE_OUTER_DISPLAY's (the headless
        backend has no input devices at all)
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from inifiles import drag_setting, read_ini  # noqa: E402
from xdesk import FRAME_TITLE, TIMEOUT, run, wait_for, x_server_pid  # noqa: E402

BINARY = None


def x(*args, display=None, check=True):
    """An X client's command on XWayland, or on `display`."""
    if display:
        args = ("env", f"DISPLAY={display}", *args)
    return run(*args, check=check)


def x_window(title):
    """The first X window on XWayland with exactly this title, or None."""
    out = x("xdotool", "search", "--name", f"^{title}$", check=False).split()
    return int(out[0]) if out else None


def focused(display=None):
    out = x("xdotool", "getwindowfocus", display=display, check=False).strip()
    return int(out) if out.isdigit() else None


def size(win):
    out = x("xwininfo", "-id", str(win))
    field = {k.strip(): v.strip() for k, v in
             (line.split(":", 1) for line in out.splitlines() if ":" in line)}
    return int(field["Width"]), int(field["Height"])


def read_section(path, name):
    return next((dict(entries) for section, entries in read_ini(path) if section == name), {})


class OnWayland(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quorvane-wayland.")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.config = os.path.join(self.work, "config")
        self.ini = os.path.join(self.config, "quorvane", "Quorvane.INI")
        self.proc = None
        # The session as with-weston.sh made it: a Wayland display, and no platform chosen.
        self.assertTrue(os.environ.get("WAYLAND_DISPLAY"))
        self.assertNotIn("QT_QPA_PLATFORM", os.environ)

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def start(self):
        env = dict(os.environ, XDG_CONFIG_HOME=self.config)
        env.pop("SESSION_MANAGER", None)
        self.log = open(os.path.join(self.work, "program.log"), "ab")
        self.addCleanup(self.log.close)
        self.proc = subprocess.Popen([BINARY], env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def frame(self):
        def probe():
            if self.proc.poll() is not None:
                raise AssertionError(f"the program ended ({self.proc.returncode}) before its "
                                     "frame reached X")
            return x_window(FRAME_TITLE)

        return wait_for("the frame on XWayland", probe)

    def ended(self):
        try:
            return self.proc.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end") from None


class Placement(OnWayland):
    SEEDED = {"Maximize": "No", "Minimize": "No", "XPos": "120", "YPos": "90",
              "Width": "300", "Height": "200"}

    def test_placement_round_trip(self):
        os.makedirs(os.path.dirname(self.ini), mode=0o700)
        with open(self.ini, "w", encoding="latin-1") as f:
            f.write("[Main]\n" + "".join(f"{k}={v}\n" for k, v in self.SEEDED.items()))
        sizes = []
        for run in (1, 2):
            self.start()
            sizes.append(size(self.frame()))
            # Closes the way File > Exit does, the placement saved.
            self.proc.send_signal(signal.SIGTERM)
            self.assertEqual(self.ended(), 0, f"run {run}")
            # What the frame was given is what it reads back from X and saves.
            self.assertEqual(read_section(self.ini, "Main"), self.SEEDED, f"run {run}")
        self.assertEqual(sizes[0], sizes[1])


class Menu(OnWayland):
    def keys(self, *keys):
        x("xdotool", "key", "--delay", "60", *keys, display=self.outer)

    def test_menu_through_x_input(self):
        self.outer = os.environ["QUORVANE_OUTER_DISPLAY"]
        # weston's window on the outer display takes the keys; weston hands them to the
        # window it activated, the frame, and gives that the X focus on XWayland. The outer
        # focus is settled before the program starts: weston forgets its own keyboard focus
        # when its window loses the outer focus, while XWayland's X focus stays where it was,
        # so keys typed after a late move of the outer focus could be lost.
        weston = int(wait_for("weston's window on the outer display", lambda: x(
            "xdotool", "search", "--class", "^Weston Compositor$", display=self.outer,
            check=False).split())[0])

        def weston_focused():
            x("xdotool", "windowfocus", str(weston), display=self.outer, check=False)
            return focused(self.outer) == weston

        wait_for("the outer focus on weston's window", weston_focused)
        # The pointer rests on weston's panel, at the top left of its window, above every
        # other window: a window moving under the pointer sends the frame pointer motion, and
        # motion between Alt's press and release ends Qt's menu navigation by Alt, as a mouse
        # moved meanwhile would.
        x("xdotool", "mousemove", "--window", str(weston), "5", "5", display=self.outer)
        self.start()
        frame = self.frame()
        wait_for("the X focus on the frame", lambda: focused() == frame)
        # The first command on the bar, "Changing Tabs", opens the tabs window; its Esc closes it.
        self.keys("alt", "Return")
        tabs = wait_for("the tabs window on XWayland", lambda: x_window("Tabs ..."))
        wait_for("the X focus on the tabs window", lambda: focused() == tabs)
        self.keys("Escape")
        wait_for("the tabs window to close", lambda: not x_window("Tabs ..."))
        wait_for("the X focus back on the frame", lambda: focused() == frame)
        self.keys("alt+f", "x")
        self.assertEqual(self.ended(), 0)
        self.assertEqual(read_section(self.ini, "Main").get("Maximize"), "No")
        self.assertEqual(read_section(self.ini, "ChangeTabs").get("Maximize"), "No")


class XWaylandLoss(OnWayland):
    def test_the_program_ends_by_itself(self):
        self.start()
        self.frame()
        self.assertEqual(drag_setting(self.config), "0")
        os.kill(x_server_pid("Xwayland"), signal.SIGKILL)
        # Xlib's and Qt's code for a broken X connection; a crash would be a negative status.
        self.assertEqual(self.ended(), 1)
        self.assertEqual(drag_setting(self.config), "1")
        if os.path.exists(self.ini):
            read_ini(self.ini)  # whole, or this fails


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    case = {"placement": Placement, "menu": Menu, "xwayland-loss": XWaylandLoss}[sys.argv[2]]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    verbosity = 2 if "-v" in sys.argv[3:] else 1
    result = unittest.TextTestRunner(verbosity=verbosity).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
