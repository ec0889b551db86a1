#!/usr/bin/env python3
"""Quorvane end to end: the real program on a real X server under a real window manager.

Usage: scenarios.py QUORVANE_BINARY WORKDIR [unittest arguments]

Expects $DISPLAY to be a private X server with an EWMH window manager (tests/with-xvfb.sh --wm).
Each scenario gets its own settings directory under WORKDIR, drives the program only through X
input, and reads back only what the program shows or leaves behind: window titles, geometry and
state, the X focus, bells, its settings files and its exit code. A failing scenario leaves a
screenshot and the program's output in WORKDIR.
"""

import functools
import os
import shutil
import signal
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesk  # noqa: E402
from xdesk import Program, wait_for  # noqa: E402

BINARY = None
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


class Scenario(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(WORKDIR, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.config = os.path.join(self.dir, "config")
        self.programs = []

    def start(self, config=None, args=(), env=None, frame=True):
        """Starts a copy of the program and waits for its frame. Killed at the end whatever
        happens."""
        log = os.path.join(self.dir, f"program-{len(self.programs) + 1}.log")
        program = Program(BINARY, config or self.config, log, args, env)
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
        return xdesk.read_ini(xdesk.settings_path(config or self.config))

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

    # --------------------------------------------------------------------------------------

    @keeps_evidence
    def test_1_first_run_writes_the_file_and_the_second_restores_it(self):
        program, frame = self.start()
        self.assertEqual(xdesk.drag_setting(self.config), "0",
                         "full-window dragging while the program runs")

        # The bar command, clicked with the mouse: it is the bar's first entry.
        xdesk.activate(frame)
        xdesk.click(frame, 25, 8)
        tabs = program.window(TABS)
        self.assertEqual(xdesk.transient_for(tabs), frame.id, "the tabs window's owner")
        wait_for("the tabs window to take the focus", lambda: xdesk.focused_window() == tabs.id)

        before = xdesk.geometry(tabs)
        unit_x, unit_y = xdesk.dialog_unit(tabs)
        xdesk.move(tabs, 100, 120)
        wait_for("the window manager to move the tabs window",
                 lambda: xdesk.geometry(tabs)[:2] != before[:2])
        moved = xdesk.outer_geometry(tabs)
        xdesk.activate(tabs)
        xdesk.key("Escape")
        program.gone(tabs)
        self.assertEqual(xdesk.drag_setting(self.config), "0", "dragging before the end")

        self.exit_program(program, frame)
        sections = self.settings()
        self.assertEqual([name for name, _ in sections],
                         ["ChangeTabs", "Main", "__Dont_Touch_Me__"])
        tabs_keys, main_keys, own_keys = (entries for _, entries in sections)
        self.assertPlacementKeys(tabs_keys, resizable=False)
        self.assertPlacementKeys(main_keys, resizable=True)
        self.assertEqual(own_keys, [("Sectors", "0")])
        # The stored position is the moved one, in dialog units of the window's font.
        stored = dict(tabs_keys)
        self.assertAlmostEqual(int(stored["XPos"]), moved[0] / unit_x, delta=1)
        self.assertAlmostEqual(int(stored["YPos"]), moved[1] / unit_y, delta=1)
        main = dict(main_keys)
        self.assertAlmostEqual(int(main["Width"]), 310, delta=1)
        self.assertAlmostEqual(int(main["Height"]), 195, delta=1)
        self.assertEqual(xdesk.drag_setting(self.config), "1", "dragging after the end")

        # Second run: the tabs window opens where it was left, and so does a second copy.
        program, frame = self.start()
        first = self.open_window(program, frame, TABS)
        second = self.open_window(program, frame, TABS, besides=[first])
        for tabs in (first, second):
            again = xdesk.outer_geometry(tabs)
            for axis in (0, 1):
                self.assertAlmostEqual(again[axis], moved[axis], delta=POSITION_TOLERANCE_PX,
                                       msg=f"{tabs} at {again[:2]}, left at {moved[:2]}")
        self.exit_program(program, frame)

    @keeps_evidence
    def test_2_frame_maximized_at_exit_opens_maximized(self):
        program, frame = self.start()
        xdesk.maximize(frame)
        wait_for("the frame to be maximised", lambda: xdesk.MAXIMIZED <= xdesk.wm_state(frame))
        self.exit_program(program, frame)
        self.assertEqual(self.section("Main"), [("Maximize", "Yes"), ("Minimize", "No")])

        program, frame = self.start()
        wait_for("the frame to open maximised", lambda: xdesk.MAXIMIZED <= xdesk.wm_state(frame))
        self.exit_program(program, frame)
        self.assertEqual(self.section("Main"), [("Maximize", "Yes"), ("Minimize", "No")])

    @keeps_evidence
    def test_3_exit_closes_the_windows_newest_first(self):
        program, frame = self.start()
        opened = [self.open_window(program, frame, title) for title in (TABS, CALL, PRETTIER)]
        self.exit_program(program, frame)
        for win in opened:
            self.assertFalse(xdesk.exists(win), f"{win} after the end")
        # Each window's section is created by the first write of its own close, and a new
        # section goes to the end of the file: the file's order is the order of the closes.
        sections = self.settings()
        self.assertEqual([name for name, _ in sections],
                         ["Prettier", "CallingProcedures", "ChangeTabs", "Main",
                          "__Dont_Touch_Me__"])
        for name, entries in sections[:4]:
            with self.subTest(section=name):
                self.assertPlacementKeys(entries, resizable=name == "Main")

    @keeps_evidence
    def test_4_a_message_box_blocks_only_its_window(self):
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)

        # Escape neither in the window under the box (which takes no input now: a click in it
        # hands the keyboard to the box) nor in the box closes anything.
        xdesk.click(call, 200, 20)
        wait_for("the keyboard focus on the box", lambda: xdesk.focused_window() == box.id)
        xdesk.key("Escape")
        # The frame still takes input: its menu opens another window. Its keys reach the
        # program after the two Escapes, so those have been handled by then.
        tabs = self.open_window(program, frame, TABS)
        self.assertTrue(xdesk.exists(call), "the blocked window after Escape")
        self.assertTrue(xdesk.exists(box), "the message box after Escape")
        # And that other window takes keys: Escape closes it, which saves its placement.
        xdesk.activate(tabs)
        xdesk.key("Escape")
        program.gone(tabs)
        self.assertPlacementKeys(self.section("ChangeTabs"), resizable=False)
        self.assertTrue(xdesk.exists(box), "the message box after the other window closed")
        self.assertTrue(xdesk.exists(call))

        xdesk.activate(box)
        xdesk.key("Return")
        program.gone(box)
        wait_for("the focus back in the call procedures window",
                 lambda: xdesk.focused_window() == call.id)
        self.exit_program(program, frame)

    @keeps_evidence
    def test_5_exit_refused_while_the_only_window_shows_a_box(self):
        bells = xdesk.BellWatch(self.dir)
        self.addCleanup(bells.stop)
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)

        rung = bells.count()
        xdesk.choose_exit(frame)
        wait_for("a beep", lambda: bells.count() > rung)
        self.assertTrue(program.running(), "the program after the refused E&xit")
        for win in (frame, call, box):
            self.assertTrue(xdesk.exists(win), f"{win} after the refused E&xit")

        xdesk.activate(box)
        xdesk.key("Return")
        program.gone(box)
        self.exit_program(program, frame)
        self.assertPlacementKeys(self.section("CallingProcedures"), resizable=False)
        self.assertPlacementKeys(self.section("Main"), resizable=True)

    @keeps_evidence
    def test_6_two_copies_lose_no_key(self):
        # Two copies share one settings file and write it at the same moments: first their
        # windows close at once, then their frames; in the later rounds the frames close with
        # the windows still open, so that both copies save several sections at the same time.
        for n in range(1, 4):
            with self.subTest(round=n):
                config = os.path.join(self.dir, f"config-{n}")
                first, first_frame = self.start(config)
                second, second_frame = self.start(config)
                mine = [self.open_window(first, first_frame, TABS)]
                theirs = [self.open_window(second, second_frame, CALL)]
                if n > 1:
                    mine.append(self.open_window(first, first_frame, PRETTIER))
                else:
                    xdesk.close_boxes(mine + theirs)
                    first.gone(mine[0])
                    second.gone(theirs[0])
                xdesk.close_boxes([first_frame, second_frame])
                self.assertEqual(first.exit_code(), 0)
                self.assertEqual(second.exit_code(), 0)

                sections = dict(self.settings(config))
                windows = sorted(SECTION_OF[w.title] for w in mine + theirs)
                self.assertEqual(sorted(sections), sorted(windows + ["Main", "__Dont_Touch_Me__"]))
                for name in windows + ["Main"]:
                    self.assertPlacementKeys(sections[name], resizable=name == "Main")
                self.assertEqual(sections["__Dont_Touch_Me__"], [("Sectors", "0")])
                self.assertEqual(xdesk.drag_setting(config), "1", "dragging after both ended")

    @keeps_evidence
    def test_7_killed_program_leaves_a_readable_file_and_dragging_off(self):
        # Killed idle, right after a window's close (while it saves), and right after E&xit
        # (while the frame saves, unless it has ended already): whatever was written must
        # still read as a settings file.
        for moment in ("idle", "window closing", "exiting"):
            with self.subTest(killed=moment):
                program, frame = self.start()
                if moment == "window closing":
                    tabs = self.open_window(program, frame, TABS)
                    xdesk.activate(tabs)
                    xdesk.key("Escape")
                elif moment == "exiting":
                    xdesk.choose_exit(frame)
                ends = (-signal.SIGKILL, 0) if moment == "exiting" else (-signal.SIGKILL,)
                self.assertIn(program.kill(), ends)
                path = xdesk.settings_path(self.config)
                if os.path.exists(path):
                    xdesk.read_ini(path)  # fails on a line that is no section, entry or blank
                self.assertEqual(xdesk.drag_setting(self.config), "0")

    @keeps_evidence
    def test_10_termination_signals_close_like_exit(self):
        # A log-out without session management, kill, Ctrl+C: windows newest first, every
        # placement saved, dragging back on, exit code 0, even with a message box up.
        for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signum.name):
                config = os.path.join(self.dir, signum.name)
                program, frame = self.start(config)
                opened = [self.open_window(program, frame, title) for title in (TABS, CALL)]
                box = self.open_print_log_box(program, opened[1])
                opened.append(self.open_window(program, frame, PRETTIER))
                self.assertEqual(xdesk.drag_setting(config), "0")
                program.signal(signum)
                self.assertEqual(program.exit_code(), 0)
                for win in opened + [box, frame]:
                    self.assertFalse(xdesk.exists(win), f"{win} after {signum.name}")
                self.assertEqual([name for name, _ in self.settings(config)],
                                 ["Prettier", "CallingProcedures", "ChangeTabs", "Main",
                                  "__Dont_Touch_Me__"])
                self.assertEqual(xdesk.drag_setting(config), "1")

    @keeps_evidence
    def test_11_arguments_never_reach_qt(self):
        # Qt's own options would give a hidden, small, right-to-left frame and save its size.
        program, frame = self.start(args=["-geometry", "300x200+5+600", "-reverse",
                                          "-platform", "offscreen", "--unknown"])
        x, y, width, height = xdesk.geometry(frame)
        self.assertNotEqual((width, height), (300, 200))
        self.assertNotEqual((x, y), (5, 600))
        self.exit_program(program, frame)
        main = dict(self.section("Main"))
        self.assertAlmostEqual(int(main["Width"]), 310, delta=1)
        self.assertAlmostEqual(int(main["Height"]), 195, delta=1)

    @keeps_evidence
    def test_12_a_display_without_the_screen_asked_for(self):
        display = os.environ["DISPLAY"].split(".")[0] + ".7"
        program, _ = self.start(env={"DISPLAY": display}, frame=False)
        self.assertEqual(program.exit_code(), 0)
        self.assertEqual(program.log().strip().splitlines(),
                         [f'quorvane: display "{display}" has no such screen'])
        self.assertFalse(os.path.exists(xdesk.settings_path(self.config)))

    @keeps_evidence
    def test_14_a_window_chosen_just_before_the_close(self):
        # "Changing Tabs" and E&xit in one burst of keys, all of them typed before the program
        # handles the first: the new window is closed before the frame saves, or it never
        # opens; nothing is written after the file closed.
        for n in range(1, 6):
            with self.subTest(round=n):
                config = os.path.join(self.dir, f"config-{n}")
                program, frame = self.start(config)
                xdesk.activate(frame)
                xdesk.burst("alt", "Return", "alt+f", "x")
                self.assertEqual(program.exit_code(), 0)
                names = [name for name, _ in self.settings(config)]
                self.assertIn(names, (["ChangeTabs", "Main", "__Dont_Touch_Me__"],
                                      ["Main", "__Dont_Touch_Me__"]))

    @keeps_evidence
    def test_15_a_message_box_asked_for_during_the_close(self):
        # The frame is still closing the many newer windows when the call procedures window
        # asks for a box: it is answered at once and never blocks the close.
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        xdesk.activate(call)
        xdesk.key("Tab")  # into the second list, nothing chosen yet
        count = 40
        for _ in range(count):
            xdesk.activate(frame)
            xdesk.burst("alt", "Return")
            # The new window takes the focus once it is up; the next choice waits for that.
            wait_for("a new tabs window with the focus",
                     lambda: xdesk.focused_window() not in (frame.id, call.id, None))
        xdesk.activate(call)
        xdesk.close_boxes([frame])
        wait_for("the close to begin", lambda: len(program.windows()) < count + 2,
                 interval=0.002)
        xdesk.key("Down")  # " Configure QVR": a message box
        self.assertEqual(program.exit_code(), 0)
        self.assertEqual([name for name, _ in self.settings()],
                         ["ChangeTabs", "CallingProcedures", "Main", "__Dont_Touch_Me__"])

    @keeps_evidence
    def test_16_a_close_request_under_a_box_is_dropped(self):
        # The window takes no input while its box is up: a close request meanwhile is not kept
        # for when the box has gone.
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)
        xdesk.close_boxes([call])
        xdesk.activate(box)
        xdesk.key("Return")
        program.gone(box)
        # Handled after anything the closing request could have started.
        tabs = self.open_window(program, frame, TABS)
        self.assertTrue(xdesk.exists(call), "the window after its box closed")
        xdesk.activate(call)
        xdesk.key("Escape")
        program.gone(call)
        self.exit_program(program, frame)
        self.assertFalse(xdesk.exists(tabs))

    @keeps_evidence
    def test_17_printer_setup_is_modal_to_the_frame_only(self):
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)
        tabs = self.open_window(program, frame, TABS)
        xdesk.activate(frame)
        xdesk.key("alt+f", "r")
        ours = {frame.id, call.id, box.id, tabs.id}
        dialog = wait_for("the printer setup dialog",
                          lambda: next((w for w in program.windows() if w.id not in ours), None))
        self.assertEqual(xdesk.transient_for(dialog), frame.id, "the dialog's owner")
        # Another window's box and another window keep working meanwhile.
        xdesk.activate(box)
        xdesk.key("Return")
        program.gone(box)
        xdesk.activate(tabs)
        xdesk.key("Escape")
        program.gone(tabs)
        # The frame takes no input: its close request is dropped.
        xdesk.close_boxes([frame])
        xdesk.activate(dialog)
        xdesk.key("Escape")
        program.gone(dialog)
        self.open_window(program, frame, PRETTIER)
        self.assertTrue(program.running())
        self.exit_program(program, frame)

    @keeps_evidence
    def test_18_activating_a_blocked_window_brings_its_box_forward(self):
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)
        xdesk.activate(frame)
        xdesk.click(call, 200, 20)
        wait_for("the keyboard focus on the box", lambda: xdesk.focused_window() == box.id)
        xdesk.key("space")  # OK has the focus
        program.gone(box)
        wait_for("the focus back in the window", lambda: xdesk.focused_window() == call.id)
        self.exit_program(program, frame)

    @unittest.skipUnless(os.environ.get("QUORVANE_TEST_WM") == "icewm",
                         "openbox ignores the Motif hints")
    @keeps_evidence
    def test_13_title_bar_buttons(self):
        # icewm offers, and draws, only what the windows' hints allow: the frame can be
        # maximised and closed but not minimised; a demonstration window can only be moved; a
        # message box has no close that would do nothing.
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)
        buttons = {"close", "minimize", "maximize_horz", "maximize_vert"}
        for win, expected in ((frame, {"close", "maximize_horz", "maximize_vert"}),
                              (call, set()), (box, set())):
            with self.subTest(window=str(win)):
                self.assertEqual(xdesk.allowed_actions(win) & buttons, expected)
        xdesk.activate(box)
        xdesk.key("Return")
        program.gone(box)
        self.exit_program(program, frame)

    # Both placements must centre the decorated window, not its inner area, on the frame.

    def test_8_a_new_window_opens_centred_on_the_frame(self):
        program, frame = self.start()
        tabs = self.open_window(program, frame, TABS)
        self.assertCentredOver(tabs, frame)

    def test_9_a_message_box_opens_centred_on_the_frame(self):
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        self.assertCentredOver(self.open_print_log_box(program, call), frame)

    # --------------------------------------------------------------------------------------

    def assertCentredOver(self, win, under):
        """The centres of the two windows, decoration included, agree to a pixel or two."""
        x, y, w, h = xdesk.outer_geometry(win)
        ux, uy, uw, uh = xdesk.outer_geometry(under)
        centre, wanted = (x + w / 2, y + h / 2), (ux + uw / 2, uy + uh / 2)
        for axis in (0, 1):
            self.assertAlmostEqual(centre[axis], wanted[axis], delta=2,
                                   msg=f"centre of {win} at {centre}, of {under} at {wanted}")

    def open_print_log_box(self, program, call):
        """Clicks " Print Log", the fourth entry of the second list, and waits for its box."""
        xdesk.activate(call)
        xdesk.click(call, *xdesk.second_list_row(call, 4))
        return program.message_box(over=call)


def main(argv):
    global BINARY, WORKDIR
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    BINARY = os.path.abspath(argv[1])
    WORKDIR = os.path.abspath(argv[2])
    os.makedirs(WORKDIR, exist_ok=True)
    runtime = os.path.join(WORKDIR, "runtime")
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
             else loader.loadTestsFromTestCase(Scenario))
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
