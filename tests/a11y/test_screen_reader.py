"""The real program used the way a blind user uses it: by keyboard alone, with a real screen
reader (Orca) listening, each step checked against what Orca says. A step passes only if its
key presses, sent once, lead Orca to say what the table expects: a key that the program loses
under the screen reader fails its step, it is never tried again.

Runs inside private-session.sh, on a private X display under openbox, with dbus-run-session
and atspi_session.sh; Orca and its speech server are the test's own (screen_reader.py).
"""

import os
import subprocess
import time
import unittest

from screen_reader import ScreenReader

FRAME = "Orvella Demo APP"
# How long one step may take to be spoken: generous, for a loaded machine.
STEP_SECONDS = 15.0
# A step is over once Orca has been silent this long after saying what was expected, so that
# late words of one step are not taken for the next one's.
QUIET_SECONDS = 0.4
# Never to be heard: a control without a name, a count that takes in hidden parts.
NEVER = ["unlabelled", "of 6."]

MENUS = [
    ("Left", ["Help.", "7 of 7."]),
    ("Left", ["Window.", "6 of 7."]),
    ("Left", ["Edit.", "5 of 7."]),
    ("Left", ["File.", "4 of 7."]),
    ("Down", ["Print Setup", "1 of 2."]),
    ("Down", ["Exit.", "2 of 2."]),
    ("Right", ["Cut.", "1 of 3."]),
    ("Down", ["Copy.", "2 of 3."]),
    ("Down", ["Paste.", "3 of 3."]),
    ("Right", ["Tile.", "1 of 3."]),
    ("Down", ["Cascade.", "2 of 3."]),
    ("Down", ["Arrange Icons.", "3 of 3."]),
    ("Right", ["Contents.", "1 of 3."]),
    ("Down", ["Search for Help On", "2 of 3."]),
    ("Down", ["How to Use Help.", "3 of 3."]),
    ("Escape", ["Help.", "7 of 7."]),
    ("Left", ["Window.", "6 of 7."]),
    ("Escape", []),
]

TABS_WINDOW = [
    ("Return", ["Tabs  dot dot dot  dialog", "This is tab 1", "Tabs.", "List with 4 items."]),
    ("Down", [" Applications.", "1 of 4."]),
    ("Down", [" Projects.", "2 of 4."]),
    ("Down", [" Imports.", "3 of 4."]),
    ("Tab", [" Hide Sheet check box not checked."]),
    ("Tab", ["Close push button."]),
    # The heading row: four tabs, the list's choice current.
    ("Tab", ["Tab 3 page tab.", "3 of 4."]),
    ("Left", ["Tab 2 page tab.", "2 of 4."]),
    ("Right", ["Tab 3 page tab.", "3 of 4."]),
    # Back on the list: its highlighted entry, then where am I says it again.
    ("Tab", ["Tabs.", "List with 4 items.", " Imports.", "3 of 4."]),
    ("KP_Enter", [" Imports.", "3 of 4."]),
    ("End", [" Project Subsets.", "4 of 4."]),
    ("Tab", [" Hide Sheet check box not checked."]),
    ("space", ["checked"]),
    ("shift+Tab", ["Tabs.", " Project Subsets.", "4 of 4."]),
    ("Escape", [FRAME + " frame."]),
]

def action_window(title):
    """The steps through a window of actions, from opening it to closing it."""
    back_on_tabs = ["Tabs.", " Project Subsets.", "4 of 4."]
    return [
        ("Return", [title + " dialog", "This is tab 1", "Tabs.", "List with 4 items."]),
        ("End", [" Project Subsets.", "4 of 4."]),
        ("Tab", ["Actions.", "List with 5 items."]),
        # The first arrow key lands on the first entry, which calls its action at once. The
        # first three actions hand the focus to the first list, where the choice still stands.
        ("Down", ["alert You have called the configuration program.", "OK push button."]),
        ("Return", [title + " dialog", "You are on tab 4", *back_on_tabs]),
        # Back on the list of actions by Tab: it says which action is highlighted.
        ("Tab", ["Actions.", " Configure QVR.", "1 of 5."]),
        ("Down", ["alert You want to empty the log.", "OK push button."]),
        ("space", back_on_tabs),
        ("Tab", ["Actions.", " Empty Log.", "2 of 5."]),
        ("Down", ["alert View events selected", "OK push button."]),
        ("Return", back_on_tabs),
        ("Tab", ["Actions.", " View Log.", "3 of 5."]),
        ("Down", ["alert Print Log selected", "OK push button."]),
        # The last two give the focus back to the list itself: so it says.
        ("space", ["Actions.", " Print Log.", "4 of 5."]),
        ("KP_Enter", [" Print Log.", "4 of 5."]),
        ("Down", ["alert Start Korvex selected", "OK push button."]),
        ("Return", ["Actions.", " Start Korvex.", "5 of 5."]),
        ("alt+c", [FRAME + " frame."]),
    ]


WALK = [
    ("Alt_L", ["Changing Tabs.", "1 of 7."]),
    ("Right", ["Call A Procedure.", "2 of 7."]),
    ("Right", ["Prettier.", "3 of 7."]),
    ("Right", ["File.", "4 of 7."]),
    ("Escape", []),
    *[("Alt_L", ["Changing Tabs.", "1 of 7."])] + MENUS,
    ("Alt_L", ["Changing Tabs.", "1 of 7."]),
    *TABS_WINDOW,
    ("Alt_L", ["Changing Tabs.", "1 of 7."]),
    ("Right", ["Call A Procedure.", "2 of 7."]),
    *action_window("Call procedures"),
    ("Alt_L", ["Changing Tabs.", "1 of 7."]),
    ("Right", ["Call A Procedure.", "2 of 7."]),
    ("Right", ["Prettier.", "3 of 7."]),
    *action_window("Aesthetics"),
    # A menu by its access key, then the platform's key for the menu bar, to the end.
    ("alt+f", ["Print Setup", "1 of 2."]),
    ("Down", ["Exit.", "2 of 2."]),
    ("Escape", ["File.", "4 of 7."]),
    ("Escape", []),
    ("F10", ["Changing Tabs.", "1 of 7."]),
    ("Right", ["Call A Procedure.", "2 of 7."]),
    ("Right", ["Prettier.", "3 of 7."]),
    ("Right", ["File.", "4 of 7."]),
    ("Down", ["Print Setup", "1 of 2."]),
    ("Down", ["Exit.", "2 of 2."]),
]


def keys(step):
    subprocess.run(["xdotool", "key", "--delay", "60", *step.split()], check=True)


class Speech:
    """What Orca says from a given point on, waited for step by step."""

    def __init__(self, reader):
        self.reader = reader
        self.heard = 0

    def expect(self, phrases, what):
        """Waits until the phrases are said, in order, since the last step; then until Orca is
        quiet. Returns what was said."""
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            said = self.reader.spoken()[self.heard:]
            if self._contains(" ".join(said), phrases):
                break
            if time.monotonic() > deadline:
                raise AssertionError(
                    "%s: expected %r, Orca said %r" % (what, phrases, said))
            time.sleep(0.02)
        said = self._quiet(said)
        self.heard += len(said)
        text = " ".join(said)
        for never in NEVER:
            if never in text:
                raise AssertionError("%s: Orca said %r: %r" % (what, never, said))
        return said

    def _quiet(self, said):
        count, since = len(said), time.monotonic()
        deadline = since + STEP_SECONDS
        while time.monotonic() - since < QUIET_SECONDS and time.monotonic() < deadline:
            time.sleep(0.02)
            now = self.reader.spoken()[self.heard:]
            if len(now) != count:
                said, count, since = now, len(now), time.monotonic()
        return said

    @staticmethod
    def _contains(text, phrases):
        at = 0
        for phrase in phrases:
            at = text.find(phrase, at)
            if at < 0:
                return False
            at += len(phrase)
        return True


class Program:
    """The program with settings of its own; the session's accessibility bus is inherited."""

    def __init__(self, home):
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, XDG_CONFIG_HOME=home, QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.process = subprocess.Popen([os.environ["QUORVANE_BINARY"]], env=env)

    def wait_frame(self):
        """Waits until the frame is on the screen (asked of X, not of the accessibility bus)."""
        subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % FRAME],
            check=True, stdout=subprocess.DEVNULL, timeout=STEP_SECONDS)

    def wait_end(self):
        return self.process.wait(timeout=STEP_SECONDS)

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=STEP_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class ScreenReaderUse(unittest.TestCase):
    def setUp(self):
        self.home = os.path.join(os.environ["XDG_CONFIG_HOME"], self.id().rsplit(".", 1)[-1])

    def start_reader(self):
        reader = ScreenReader()
        self.addCleanup(self.keep_logs, reader)
        return reader

    def keep_logs(self, reader):
        keep = os.environ.get("QUORVANE_ORCA_LOGS")
        reader.end(keep=os.path.join(keep, self.id().rsplit(".", 1)[-1]) if keep else None)

    def start_program(self):
        program = Program(self.home)
        self.addCleanup(program.end)
        return program

    def test_walk_every_function_by_keyboard(self):
        speech = Speech(self.start_reader())
        program = self.start_program()
        speech.expect([FRAME + " frame."], "the program starts")
        for number, (step, phrases) in enumerate(WALK, 1):
            keys(step)
            speech.expect(phrases, "step %d (%s)" % (number, step))
        keys("Return")
        self.assertEqual(program.wait_end(), 0)

    def test_program_started_before_the_screen_reader(self):
        # As on a desktop: the accessibility bus runs, the program starts, then Orca.
        program = self.start_program()
        program.wait_frame()
        speech = Speech(self.start_reader())
        speech.expect(["Screen reader on.", FRAME + " frame."], "Orca starts")
        keys("KP_Enter")
        speech.expect([FRAME], "where am I")


if __name__ == "__main__":
    unittest.main()
