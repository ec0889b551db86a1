"""The windows themselves: message boxes, title-bar buttons, and how the program starts."""

import os
import shutil
import time
import unittest

import inifiles
import scenario
import xdesk
from scenario import CALL, PRETTIER, TABS, Scenario, answer_box_after_the_frame, keeps_evidence
from xdesk import wait_for


class Windows(Scenario):
    def assert_program_icon(self, win):
        """The window's _NET_WM_ICON holds the program's four pictures, each drawn."""
        sizes = {(16, 16), (32, 32), (64, 64), (128, 128)}
        # Until then openbox puts a default picture of its own there.
        pictures = {}

        def ours():
            pictures.clear()
            pictures.update(xdesk.icon_pictures(win))
            return set(pictures) == sizes

        try:
            wait_for(f"the program's icon on {win}", ours)
        except xdesk.WaitTimeout:
            self.fail(f"the icon's pictures on {win}: {sorted(pictures)}")
        for size, argb in pictures.items():
            self.assertTrue(any(value >> 24 for value in argb), f"{size} drawn on {win}")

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

        answer_box_after_the_frame(program, frame, box, call)
        self.exit_program(program, frame)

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
        self.assertFalse(os.path.exists(inifiles.settings_path(self.config)))

    @keeps_evidence
    def test_24_every_window_carries_the_program_icon(self):
        # Given just after the first paint, the icon reaches the frame, a demonstration window
        # and a message box with all its pictures; a frame that opens minimised, and so is not
        # painted, gets it too.
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)
        for win in (frame, call, box):
            with self.subTest(window=str(win)):
                self.assert_program_icon(win)
        answer_box_after_the_frame(program, frame, box, call)
        self.exit_program(program, frame)

        with open(inifiles.settings_path(self.config), "w") as f:
            f.write("[Main]\nMaximize=No\nMinimize=Yes\n")
        program, frame = self.start()
        wait_for("the frame to open iconic", lambda: xdesk.icccm_state(frame) == "Iconic")
        self.assert_program_icon(frame)
        xdesk.activate(frame)
        self.exit_program(program, frame)

    @keeps_evidence
    def test_17_printer_setup_is_modal_to_the_frame_only(self):
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)
        tabs = self.open_window(program, frame, TABS)
        # Qt's print support is loaded with the dialog, not at the start.
        self.assertFalse(program.has_loaded("libQt6PrintSupport.so"))
        xdesk.activate(frame)
        xdesk.key("alt+f", "r")
        ours = {frame.id, call.id, box.id, tabs.id}
        dialog = wait_for("the printer setup dialog",
                          lambda: next((w for w in program.windows() if w.id not in ours), None))
        self.assertTrue(program.has_loaded("libQt6PrintSupport.so"))
        self.assertEqual(xdesk.transient_for(dialog), frame.id, "the dialog's owner")
        # Qt's own dialog carries the program's icon as well.
        self.assert_program_icon(dialog)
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
    def test_20_qt_dialogs_speak_the_users_language(self):
        # Print Setup is Qt's dialog and follows the locale; the program's own texts do not.
        german = {"LANG": "de_DE.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}
        program, frame = self.start(env=german)
        xdesk.activate(frame)
        xdesk.key("alt+f", "r")
        dialog = wait_for("the printer setup dialog",
                          lambda: next((w for w in program.windows() if w.id != frame.id), None))
        self.assertEqual(dialog.title, "Drucken")
        self.assertEqual(frame.title, "Orvella Demo APP")
        xdesk.activate(dialog)
        xdesk.key("Escape")
        program.gone(dialog)
        self.exit_program(program, frame)

    @keeps_evidence
    def test_23_printer_setup_without_its_module(self):
        # A copy of the program whose module beside it is no module, started in a folder that
        # holds a working one and is on the library path: it loads nothing from there, says so
        # in a box, names the file that failed, and keeps running.
        alone = os.path.join(self.dir, "alone")
        started_in = os.path.join(self.dir, "started-in")
        os.makedirs(alone)
        os.makedirs(started_in)
        binary = shutil.copy(scenario.BINARY, alone)
        broken = os.path.join(alone, "quorvane-print.so")
        with open(broken, "w") as f:
            f.write("not a module\n")
        shutil.copy(os.path.join(os.path.dirname(scenario.BINARY), "quorvane-print.so"),
                    started_in)
        program, frame = self.start(binary=binary, cwd=started_in,
                                    env={"LD_LIBRARY_PATH": started_in})
        for _ in range(2):  # and again, after a first try that failed
            xdesk.activate(frame)
            xdesk.key("alt+f", "r")
            box = program.message_box(over=frame)
            self.assertEqual(xdesk.box_text(box), "Print Setup is not available.")
            xdesk.activate(box)
            xdesk.key("Return")
            program.gone(box)
        self.assertFalse(program.has_loaded("libQt6PrintSupport.so"))
        self.assertIn(broken + ":", program.log(), "the warning names the module that failed")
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
        # resized, maximised and closed but not minimised; a demonstration window and a
        # message box can only be moved. Full screen it offers every window: a fixed one goes
        # back at once, to the place it had. A box has no taskbar entry of its own; the
        # windows keep theirs.
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        placed = xdesk.outer_geometry(call)
        unit = xdesk.dialog_unit(call)
        box = self.open_print_log_box(program, call)
        actions = {"close", "minimize", "maximize_horz", "maximize_vert", "resize"}
        for win, expected, own_entry in (
                (frame, {"close", "maximize_horz", "maximize_vert", "resize"}, True),
                (call, set(), True), (box, set(), False)):
            with self.subTest(window=str(win)):
                self.assertEqual(xdesk.allowed_actions(win) & actions, expected)
                self.assertEqual("_NET_WM_STATE_SKIP_TASKBAR" not in xdesk.wm_state(win),
                                 own_entry, "its own taskbar entry")

        def refuses_full_screen(win):
            before = xdesk.outer_geometry(win)
            xdesk.activate(win)
            xdesk.key("alt+F11")  # icewm's Fullscreen
            seen = []
            wait_for(f"{win} to settle", lambda: seen.append(
                (xdesk.outer_geometry(win), xdesk.wm_state(win))) or
                (len(seen) > 5 and seen[-1] == seen[-2] == seen[-3]))
            self.assertEqual(seen[-1][0], before, f"{win}'s place and size")
            self.assertNotIn("_NET_WM_STATE_FULLSCREEN", seen[-1][1], f"{win}'s state")

        refuses_full_screen(box)
        xdesk.key("Return")
        program.gone(box)
        refuses_full_screen(call)
        xdesk.key("Escape")
        program.gone(call)
        self.exit_program(program, frame)
        # Back at its place, which is what it saved, not the screen's corner (within the few
        # pixels by which the decoration it got may differ from the one its default assumed).
        saved = dict(self.section("CallingProcedures"))
        for key, axis in (("XPos", 0), ("YPos", 1)):
            self.assertAlmostEqual(int(saved[key]) * unit[axis], placed[axis], delta=8,
                                   msg=f"{key} in {saved}")

    def test_9_a_message_box_opens_centred_on_the_frame(self):
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        self.assertCentredOver(self.open_print_log_box(program, call), frame)

    @keeps_evidence
    def test_19_status_text_only_while_a_menu_entry_is_highlighted(self):
        program, frame = self.start()
        _, _, width, height = xdesk.geometry(frame)

        def zone():  # the left part of the first status zone
            return xdesk.pixels(frame, 4, height - 17, width // 4, 10)

        xdesk.activate(frame)
        xdesk.pointer_to(frame, width // 2, height // 2)
        empty = zone()
        # The keyboard highlights "P&rint Setup...": its text shows, so this is the zone.
        xdesk.key("alt+f")
        wait_for("the highlighted entry's text", lambda: zone() != empty)
        xdesk.key("Escape", "Escape")
        wait_for("the zone empty once the menu closed", lambda: zone() == empty)
        # The pointer along the bar's titles up to "&Help" (the last, with "&Window" before it
        # the two with a text), no menu open, then away: no entry was highlighted.
        for x in range(4, width * 82 // 100, 5):
            xdesk.pointer_to(frame, x, 8)
        xdesk.pointer_to(frame, width // 2, height // 2)
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            self.assertEqual(zone(), empty, "status text with no menu entry highlighted")
        self.exit_program(program, frame)
