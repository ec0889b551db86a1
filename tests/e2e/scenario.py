"""What every end-to-end scenario shares: the program under test, a settings directory and a
place for evidence of its own, and the steps that many scenarios take."""

import functools
import os
import shutil
import sys
import unittest

import inifiles
import xdesk
from xdesk import Program

BINARY = None  # set by scenarios.py before any scenario runs
WORKDIR = None

TABS = "Tabs ..."
CALL = "Call procedures"
PRETTIER = "Aesthetics"
SECTION_OF = {TABS: "ChangeTabs", CALL: "CallingProcedures", PRETTIER: "Prettier"}
COMMAND_OF = {TABS: "Changing Tabs", CALL: "Call A Procedure", PRETTIER: "Prettier"}

POSITION_TOLERANCE_PX = 3  # a position goes through dialog units and back


def keeps_evidence(test):
    """On failure, keeps a screenshot and the programs' output next to the scenario's files."""

    @functools.wraps(test)
    def wrapper(self):
        try:
            test(self)
        except BaseException:
            try:
                shot = xdesk.screenshot(os.path.join(self.dir, "failure.png"))
                print(f"\n  screenshot: {shot}", file=sys.stderr)
            except Exception as e:  # the evidence must not hide the failure
                print(f"\n  no screenshot: {e}", file=sys.stderr)
            for p in self.programs:
                print(f"  pid {p.pid} output ({p.log_path}):\n{p.log()}", file=sys.stderr)
            raise

    return wrapper


def assert_closed_newest_first(test, sections):
    """The settings after E&xit closed TABS, CALL and PRETTIER, opened in that order. Each
    window's section is created by the first write of its own close and a new section goes to
    the end of the file: the file's order is the order of the closes, then the frame's own."""
    test.assertEqual([name for name, _ in sections],
                     ["Prettier", "CallingProcedures", "ChangeTabs", "Main", "__Dont_Touch_Me__"])
    for name, entries in sections[:4]:
        with test.subTest(section=name):
            test.assertPlacementKeys(entries, resizable=name == "Main")


class Scenario(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(WORKDIR, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.config = os.path.join(self.dir, "config")
        self.programs = []

    def start(self, config=None, args=(), env=None, frame=True, ignored=(), binary=None,
              cwd=None):
        """Starts a copy of the program (`binary`, else the one under test) in the folder `cwd`
        and waits for its frame. Killed at the end whatever happens."""
        log = os.path.join(self.dir, f"program-{len(self.programs) + 1}.log")
        program = Program(binary or BINARY, config or self.config, log, args, env, ignored, cwd)
        self.programs.append(program)
        self.addCleanup(program.kill)
        return program, program.frame() if frame else None

    def open_window(self, program, frame, title, besides=()):
        xdesk.choose_from_bar(frame, COMMAND_OF[title])
        return program.window(title, besides=besides)

    def exit_program(self, program, frame):
        xdesk.choose_exit(frame)
        self.assertEqual(program.exit_code(), 0, "exit code after E&xit")

    def settings(self, config=None):
        return inifiles.read_ini(inifiles.settings_path(config or self.config))

    def section(self, name, config=None):
        return dict(self.settings(config)).get(name)

    def assertPlacementKeys(self, entries, resizable, maximized=False):
        """Keys in the order they are written, with plausible values."""
        self.assertIsNotNone(entries, "the section is missing")
        keys = [k for k, _ in entries]
        values = dict(entries)
        expected = ["Maximize", "Minimize"]
        if not maximized:
            expected += ["XPos", "YPos"] + (["Width", "Height"] if resizable else [])
        self.assertEqual(keys, expected, f"keys of {entries}")
        self.assertEqual(values["Maximize"], "Yes" if maximized else "No")
        self.assertEqual(values["Minimize"], "No")
        for k in expected[2:]:
            self.assertRegex(values[k], r"^-?\d+$", f"{k} in {entries}")

    def assertCentredOver(self, win, under):
        """The centres of the two windows, decoration included, agree to a pixel or two."""
        x, y, w, h = xdesk.outer_geometry(win)
        ux, uy, uw, uh = xdesk.outer_geometry(under)
        centre, wanted = (x + w / 2, y + h / 2), (ux + uw / 2, uy + uh / 2)
        for axis in (0, 1):
            self.assertAlmostEqual(centre[axis], wanted[axis], delta=2,
                                   msg=f"centre of {win} at {centre}, of {under} at {wanted}")

    def open_print_log_box(self, program, call):
        """Clicks " Print Log", the fourth entry of the second list, and waits for its box,
        which must say so."""
        xdesk.activate(call)
        xdesk.click(call, *xdesk.second_list_row(call, 4))
        box = program.message_box(over=call)
        self.assertEqual(xdesk.box_text(box), "Print Log selected", f"the text of {box}")
        return box


def answer_box_after_the_frame(program, frame, box, owner):
    """Answers `box` after the frame was active: the box must give the focus back to its own
    window `owner`, not to the one the window manager focused before it."""
    xdesk.activate(frame)
    xdesk.click(box, 30, 30)
    xdesk.wait_for("the keyboard focus on the box", lambda: xdesk.focused_window() == box.id)
    xdesk.key("Return")
    program.gone(box)
    xdesk.wait_for(f"{owner} active with the focus",
                   lambda: (xdesk.active_window(), xdesk.focused_window()) == (owner.id, owner.id))
