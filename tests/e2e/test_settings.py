"""The settings file and window placement across runs, copies and kills."""

import os
import signal
import time

import inifiles
import xdesk
from scenario import (CALL, POSITION_TOLERANCE_PX, PRETTIER, SECTION_OF, TABS, Scenario,
                      keeps_evidence)
from xdesk import wait_for


class Settings(Scenario):
    @keeps_evidence
    def test_1_first_run_writes_the_file_and_the_second_restores_it(self):
        program, frame = self.start()
        self.assertEqual(inifiles.drag_setting(self.config), "0",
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
        self.assertEqual(inifiles.drag_setting(self.config), "0", "dragging before the end")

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
        self.assertEqual(inifiles.drag_setting(self.config), "1", "dragging after the end")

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
    def test_23_windows_moved_then_closed_by_exit_save_where_they_stand(self):
        # File > Exit closes them, newest first, each saving the place the user left it at.
        program, frame = self.start()
        places = {}
        for title, (x, y) in ((TABS, (60, 500)), (PRETTIER, (700, 80))):
            window = self.open_window(program, frame, title)
            before = xdesk.geometry(window)
            xdesk.move(window, x, y)
            wait_for(f"the window manager to move {title}",
                     lambda: xdesk.geometry(window)[:2] != before[:2])
            places[title] = (xdesk.outer_geometry(window), xdesk.dialog_unit(window))
        self.exit_program(program, frame)
        for title, (moved, (unit_x, unit_y)) in places.items():
            stored = dict(self.section(SECTION_OF[title]))
            self.assertAlmostEqual(int(stored["XPos"]), moved[0] / unit_x, delta=1, msg=title)
            self.assertAlmostEqual(int(stored["YPos"]), moved[1] / unit_y, delta=1, msg=title)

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

        # Restored from maximised, the frame takes its own size again, under icewm too (which
        # keeps the maximised size for a window mapped maximised).
        program, frame = self.start()
        wait_for("the frame to open maximised", lambda: xdesk.MAXIMIZED <= xdesk.wm_state(frame))
        maximized = xdesk.geometry(frame)
        xdesk.unmaximize(frame)
        wait_for("the frame to be restored", lambda: xdesk.geometry(frame)[2:] != maximized[2:])
        self.exit_program(program, frame)
        main = dict(self.section("Main"))
        self.assertEqual(main["Maximize"], "No")
        self.assertAlmostEqual(int(main["Width"]), 310, delta=1)
        self.assertAlmostEqual(int(main["Height"]), 195, delta=1)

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
                self.assertEqual(inifiles.drag_setting(config), "1", "dragging after both ended")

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
                path = inifiles.settings_path(self.config)
                if os.path.exists(path):
                    inifiles.read_ini(path)  # fails on a line that is no section, entry or blank
                self.assertEqual(inifiles.drag_setting(self.config), "0")

    def test_8_a_new_window_opens_centred_on_the_frame(self):
        program, frame = self.start()
        tabs = self.open_window(program, frame, TABS)
        self.assertCentredOver(tabs, frame)

    @keeps_evidence
    def test_19_unmoved_windows_reopen_on_their_pixel(self):
        # The frame where the window manager put it and the tabs window at its default place,
        # saved and restored without a move: the same pixels at the next run. With "XPos"
        # alone the frame keeps the window manager's row.
        def settled(win):
            # The frame goes onto a pixel that dialog units name once the manager placed it.
            seen = []
            wait_for(f"{win} to stay put", lambda: seen.append(xdesk.outer_geometry(win)) or
                     (len(seen) > 2 and seen[-1] == seen[-2] == seen[-3]))
            return seen[-1][:2]

        program, frame = self.start()
        frame_at = settled(frame)
        tabs = self.open_window(program, frame, TABS)
        tabs_at = settled(tabs)
        xdesk.activate(tabs)
        xdesk.key("Escape")
        program.gone(tabs)
        self.exit_program(program, frame)

        program, frame = self.start()
        self.assertEqual(settled(frame), frame_at, "the frame's place at the second run")
        tabs = self.open_window(program, frame, TABS)
        self.assertEqual(settled(tabs), tabs_at, "the tabs window's place at the second run")
        self.exit_program(program, frame)

        path = inifiles.settings_path(self.config)
        with open(path, "w") as f:
            f.write("[Main]\nMaximize=No\nMinimize=No\nXPos=20\n")
        program, frame = self.start()
        x, y = settled(frame)
        self.assertEqual(y, frame_at[1], "the frame's row with XPos alone")
        self.assertNotEqual(x, frame_at[0], "the frame's column with XPos alone")
        self.exit_program(program, frame)

        # Stored minimised, the frame opens iconic and stays so; brought back by the user, it
        # takes its stored column there. openbox places it as it would have opened; icewm maps
        # an iconic window in its corner and keeps that row.
        with open(path, "w") as f:
            f.write("[Main]\nMaximize=No\nMinimize=Yes\nXPos=20\n")
        program, frame = self.start()
        wait_for("the frame to open iconic", lambda: xdesk.icccm_state(frame) == "Iconic")
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            self.assertEqual(xdesk.icccm_state(frame), "Iconic", "the frame stays minimised")
        xdesk.activate(frame)
        self.assertEqual(xdesk.icccm_state(frame), "Normal")
        back = settled(frame)
        self.assertEqual(back[0], x, "the frame's column once brought back")
        if os.environ.get("QUORVANE_TEST_WM") == "openbox":
            self.assertEqual(back[1], y, "the frame's row once brought back")
        self.exit_program(program, frame)

    @keeps_evidence
    def test_21_closed_before_the_window_manager_placed_it(self):
        def config_holding(name, text):
            config = os.path.join(self.dir, name)
            path = inifiles.settings_path(config)
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write(text)
            return config

        def unmanaged(title):
            return wait_for(f'a window "{title}"', lambda: next(
                (w for w, _ in xdesk.root_children() if w.title == title), None))

        # Until the window manager has placed a window, its place is the one the program gave
        # it. The tabs window's default place, opened and closed at leisure:
        config = os.path.join(self.dir, "leisure")
        program, frame = self.start(config)
        extents = xdesk.frame_extents(frame)  # the decoration the manager gives
        tabs = self.open_window(program, frame, TABS)
        xdesk.activate(tabs)
        xdesk.key("Escape")
        program.gone(tabs)
        self.exit_program(program, frame)
        default = self.section("ChangeTabs", config)
        placed = dict(self.section("Main", config))
        # Chosen and closed in one burst: Alt+F4 reaches the new window, or the frame, before
        # the window manager has framed the window.
        for n in range(1, 4):
            with self.subTest(round=n):
                config = os.path.join(self.dir, f"burst-{n}")
                program, frame = self.start(config)
                xdesk.activate(frame)
                xdesk.key("alt")
                xdesk.burst("Return", "alt+F4")
                # Alt+F4 closed the tabs window, or the frame and with it the program.
                wait_for("the tabs window to save its place", lambda: not program.running() or
                         inifiles.ini_value(inifiles.settings_path(config), "ChangeTabs",
                                            "YPos") is not None)
                program.signal(signal.SIGTERM)  # the frame may be closing already
                self.assertEqual(program.exit_code(), 0)
                self.assertEqual(self.section("ChangeTabs", config), default)
        # The frame, closed by a signal at moments before and after the window manager placed
        # it: no place at all, or the manager's, never the corner it had before. The moments
        # count from when the program catches the signal.
        stored = "[Main]\nMaximize=No\nMinimize=No\nXPos=20\n"
        for delay in (0, 0.02, 0.04, 0.07):
            for before in ("", stored):
                with self.subTest(delay=delay, stored=bool(before)):
                    config = config_holding(f"signal-{delay}-{bool(before)}", before)
                    program, _ = self.start(config, frame=False)
                    wait_for("the program to catch SIGTERM",
                             lambda: program.catches(signal.SIGTERM), interval=0.001)
                    time.sleep(delay)
                    program.signal(signal.SIGTERM)
                    self.assertEqual(program.exit_code(), 0)
                    main = dict(self.section("Main", config))
                    if before:
                        self.assertEqual(main.get("XPos"), "20", f"{main}")
                    else:
                        self.assertIn(main.get("XPos"), (None, placed["XPos"]), f"{main}")
                    self.assertIn(main.get("YPos"), (None, placed["YPos"]), f"{main}")
        # The same moments made to last: the window manager is held still while it frames a
        # window, after it has told the window its decoration and reported it at the screen's
        # corner, as openbox does first. Closed then, the tabs window keeps the place it was
        # given: its default place, as worked out with the manager held (with no report it is
        # never framed), or the place stored for it.
        def closed_while_held(name, before, reported):
            config = config_holding(f"held-{name}", before)
            program, frame = self.start(config)
            xdesk.activate(frame)
            with xdesk.window_manager_held():
                xdesk.key("alt", "Return")
                tabs = unmanaged(TABS)
                if reported:
                    xdesk.report_framing(tabs, extents)
                program.signal(signal.SIGTERM)
                self.assertEqual(program.exit_code(), 0)
            program.gone(frame)  # no empty frame left where the next one would be placed
            return self.section("ChangeTabs", config)

        given = closed_while_held("tabs-unreported", "", reported=False)
        with self.subTest(held="tabs at the default place"):
            self.assertEqual(closed_while_held("tabs-default", "", reported=True), given)
        with self.subTest(held="tabs at a stored place"):
            place = [("Maximize", "No"), ("Minimize", "No"), ("XPos", "100"), ("YPos", "120")]
            before = "[ChangeTabs]\n" + "".join(f"{k}={v}\n" for k, v in place)
            self.assertEqual(closed_while_held("tabs-stored", before, reported=True), place)
        # The frame, closed before the manager placed it or once it has: no place, or the
        # manager's, never the corner; a stored column stays.
        for closed in ("before", "after"):
            for before in ("", stored):
                with self.subTest(closed=f"{closed} the placing", stored=bool(before)):
                    config = config_holding(f"held-{closed}-{bool(before)}", before)
                    with xdesk.window_manager_held():
                        program, _ = self.start(config, frame=False)
                        frame = unmanaged(xdesk.FRAME_TITLE)
                        xdesk.report_framing(frame, extents)
                        if closed == "before":
                            program.signal(signal.SIGTERM)
                            self.assertEqual(program.exit_code(), 0)
                    if closed == "after":
                        xdesk.read_up_to_now(program.frame())
                        program.signal(signal.SIGTERM)
                        self.assertEqual(program.exit_code(), 0)
                    program.gone(frame)
                    main = dict(self.section("Main", config))
                    placing = {"XPos": "20" if before else None, "YPos": None}
                    if closed == "after":
                        placing = {"XPos": "20" if before else placed["XPos"],
                                   "YPos": placed["YPos"]}
                    self.assertEqual({k: main.get(k) for k in placing}, placing, f"{main}")

    @keeps_evidence
    def test_22_a_place_beyond_what_x_can_hold(self):
        # 20000 dialog units are some 35000 pixels, more than X's 16-bit coordinates hold: the
        # windows go as far right as X allows, where the window manager keeps them on the
        # screen's right edge (wrapped round, they were on the left one), and the file keeps
        # its value until the user moves the window.
        path = inifiles.settings_path(self.config)
        os.makedirs(os.path.dirname(path))
        far = "Maximize=No\nMinimize=No\nXPos=20000\nYPos=30\n"
        with open(path, "w") as f:
            f.write(f"[Main]\n{far}[ChangeTabs]\n{far}")
        program, frame = self.start()
        tabs = self.open_window(program, frame, TABS)
        screen_width = 1280
        for win in (frame, tabs):
            x, _, width, _ = xdesk.outer_geometry(win)
            self.assertGreater(x, 0, f"{win} at x {x}")
            self.assertGreaterEqual(x + width, screen_width - 5, f"{win} at x {x}")
        xdesk.close_boxes([tabs])
        program.gone(tabs)
        self.exit_program(program, frame)
        for name in ("Main", "ChangeTabs"):
            self.assertEqual(dict(self.section(name))["XPos"], "20000", name)

        program, frame = self.start()
        xdesk.move(frame, 100, 120)
        wait_for("the window manager to move the frame",
                 lambda: xdesk.outer_geometry(frame)[0] < 1280)
        self.exit_program(program, frame)
        self.assertLess(int(dict(self.section("Main"))["XPos"]), 1000)
