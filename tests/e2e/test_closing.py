"""Closing the program: E&xit, signals, and windows and boxes that come and go meanwhile."""

import os
import signal

import inifiles
import xdesk
from scenario import CALL, PRETTIER, TABS, Scenario, assert_closed_newest_first, keeps_evidence
from xdesk import CLOSE_SIGNALS, wait_for


class Closing(Scenario):
    @keeps_evidence
    def test_3_exit_closes_the_windows_newest_first(self):
        program, frame = self.start()
        opened = [self.open_window(program, frame, title) for title in (TABS, CALL, PRETTIER)]
        self.exit_program(program, frame)
        for win in opened:
            self.assertFalse(xdesk.exists(win), f"{win} after the end")
        assert_closed_newest_first(self, self.settings())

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
    def test_10_termination_signals_close_like_exit(self):
        # A log-out without session management, kill, Ctrl+C: windows newest first, every
        # placement saved, dragging back on, exit code 0, even with a message box up. SIGHUP
        # and SIGINT ignored at start (nohup, a background job of a script) stay ignored;
        # SIGTERM closes it all the same.
        TERM, HUP, INT = signal.SIGTERM, signal.SIGHUP, signal.SIGINT
        rows = (  # ignored at start, sent and ignored, the signal that closes it
            ((), (), TERM),
            ((), (), HUP),
            ((), (), INT),
            ((HUP,), (HUP,), INT),
            ((TERM, HUP, INT), (HUP, INT), TERM),
        )
        for ignored, unheard, closing in rows:
            label = "-".join(s.name for s in ignored) or "none"
            with self.subTest(ignored=label, signal=closing.name):
                config = os.path.join(self.dir, f"{label}-{closing.name}")
                program, frame = self.start(config, ignored=ignored)
                opened = [self.open_window(program, frame, title) for title in (TABS, CALL)]
                box = self.open_print_log_box(program, opened[1])
                for signum in CLOSE_SIGNALS:
                    self.assertEqual(program.ignores(signum),
                                     signum in ignored and signum != TERM, signum.name)
                for signum in unheard:
                    program.signal(signum)
                # Chosen after the ignored signals: the program still takes input.
                opened.append(self.open_window(program, frame, PRETTIER))
                self.assertEqual(inifiles.drag_setting(config), "0")
                program.signal(closing)
                self.assertEqual(program.exit_code(), 0)
                for win in opened + [box, frame]:
                    self.assertFalse(xdesk.exists(win), f"{win} after {closing.name}")
                self.assertEqual([name for name, _ in self.settings(config)],
                                 ["Prettier", "CallingProcedures", "ChangeTabs", "Main",
                                  "__Dont_Touch_Me__"])
                self.assertEqual(inifiles.drag_setting(config), "1")

    @keeps_evidence
    def test_14_a_window_chosen_just_before_the_close(self):
        # "Changing Tabs" and E&xit in one burst of keys, all typed before the program handles
        # the first (it is held meanwhile, so they all reach the frame): the new window is
        # closed before the frame saves, or it never opens; nothing is written after the file
        # closed.
        for n in range(1, 6):
            with self.subTest(round=n):
                config = os.path.join(self.dir, f"config-{n}")
                program, frame = self.start(config)
                xdesk.activate(frame)
                with program.held():
                    xdesk.burst("alt", "Return", "alt+f", "x")
                code = program.exit_code()
                self.assertEqual(code, 0)
                names = [name for name, _ in self.settings(config)]
                self.assertIn(names, (["ChangeTabs", "Main", "__Dont_Touch_Me__"],
                                      ["Main", "__Dont_Touch_Me__"]))

    @keeps_evidence
    def test_15_a_message_box_asked_for_during_the_close(self):
        # The frame is still closing the many newer windows when the call procedures window
        # asks for a box: it is answered at once and never blocks the close. The key that asks
        # for it is typed while the program is held with several newer windows still up, so
        # the frame reaches the call window only after handling it; a close that ran past them
        # first is set up again.
        count, margin = 30, 5
        for attempt in range(1, 4):
            config = os.path.join(self.dir, f"config-{attempt}")
            program, frame = self.start(config)
            call = self.open_window(program, frame, CALL)
            xdesk.activate(call)
            xdesk.key("Tab")  # into the second list, nothing chosen yet
            for _ in range(count):
                xdesk.activate(frame)
                xdesk.burst("alt", "Return")
                # The new window takes the focus once it is up; the next choice waits for that.
                wait_for("a new tabs window with the focus",
                         lambda: xdesk.focused_window() not in (frame.id, call.id, None))
            tabs = [w for w in program.windows() if w.title == TABS]  # oldest first
            self.assertEqual(len(tabs), count)
            xdesk.activate(call)
            xdesk.close_boxes([frame])

            def key_in_time():
                # Looked at while the program is held, so the close cannot move on meanwhile.
                with program.held():
                    if xdesk.viewable(tabs[-1]):
                        return None  # not begun: the newest goes first
                    # While this one is up, so are the `margin` oldest.
                    if not xdesk.viewable(tabs[margin - 1]):
                        return "late"
                    xdesk.burst("Down")  # " Configure QVR": a message box
                    return "in time"

            in_time = wait_for("the close to begin", key_in_time, interval=0) == "in time"
            self.assertEqual(program.exit_code(), 0)
            if in_time:
                break
        else:
            self.fail(f"the close passed the {margin} oldest windows before the key, "
                      "in every attempt")
        self.assertEqual([name for name, _ in self.settings(config)],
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
