"""Every window of the real program used with the keyboard alone: real key events (xdotool) on
an X display under openbox; the program's state is read back through AT-SPI."""

import subprocess
import unittest

from quorvane_atspi import FRAME, Program, find, find_all, focused, has, keys, showing, wait_for
import pyatspi


def highlighted(program):
    """The highlighted entries, from the bar down into an open menu: "File > Exit"."""
    bar = find(program.frame, pyatspi.ROLE_MENU_BAR)
    names = [e.name for e in bar if focused(e)]
    for entry in bar:
        for popup in entry:
            if popup is not None and showing(popup):
                names += [i.name for i in popup if focused(i)]
    return " > ".join(names)


def status_text(program):
    zones = find_all(find(program.frame, pyatspi.ROLE_STATUS_BAR), pyatspi.ROLE_LABEL)
    # An empty zone is read by what it is for.
    return "" if zones[0].name == "Menu help" else zones[0].name


def shown_texts(window):
    return [t.name for t in find_all(window, pyatspi.ROLE_LABEL) if showing(t)]


TAB_TEXTS = {"This is tab 1", "You are on tab 2", "You are on tab 3", "You are on tab 4"}


def tab_texts(window):
    """The texts of the tabs that stand on the window: the current tab's only."""
    return [t for t in shown_texts(window) if t in TAB_TEXTS]


def expect(program, expectation):
    """Waits for one expectation "kind:value" to hold and returns what it found."""
    kind, _, value = expectation.partition(":")
    if kind == "highlight":
        return wait_for(expectation, lambda: highlighted(program) == value)
    if kind == "status":
        return wait_for(expectation, lambda: status_text(program) == value)
    if kind == "window":
        return program.wait_window(value)
    raise ValueError(expectation)


class MenuBar(unittest.TestCase):
    # Steps of key presses, each with what it must lead to. The bar enters its keyboard mode on
    # Alt pressed and released alone, and on F10, under every Qt style.
    ROWS = [
        ("Alt alone highlights the first command", [
            ("Alt_L", "highlight:Changing Tabs"),
            ("Return", "window:Tabs ..."),
        ]),
        ("F10 highlights the first command, Space chooses it", [
            ("F10", "highlight:Changing Tabs"),
            ("space", "window:Tabs ..."),
        ]),
        ("Down on a command chooses it", [
            ("F10", "highlight:Changing Tabs"),
            ("Right", "highlight:Call A Procedure"),
            ("Down", "window:Call procedures"),
        ]),
        ("F10 and Alt leave the keyboard mode", [
            ("F10", "highlight:Changing Tabs"),
            ("F10", "highlight:"),
            ("Alt_L", "highlight:Changing Tabs"),
            ("Alt_L", "highlight:"),
            ("alt+w", "highlight:Window > Tile"),
            ("Escape", "highlight:Window"),
            ("Left Left Left", "highlight:Prettier"),
            ("Down", "window:Aesthetics"),
        ]),
        ("arrow to the second command", [
            ("Alt_L", "highlight:Changing Tabs"),
            ("Right", "highlight:Call A Procedure"),
            ("Return", "window:Call procedures"),
        ]),
        ("arrow to the third command", [
            ("Alt_L", "highlight:Changing Tabs"),
            ("Right Right", "highlight:Prettier"),
            ("Return", "window:Aesthetics"),
        ]),
        ("from an open menu to the command beside it", [
            ("alt+f", "highlight:File > Print Setup..."),
            ("", "status:Setup Printer"),
            ("Left", "highlight:Prettier"),
            ("", "status:"),
            ("Return", "window:Aesthetics"),
        ]),
    ]

    def test_commands_by_keys_and_windows_closed_by_access_key(self):
        with Program() as program:
            for name, steps in self.ROWS:
                with self.subTest(name):
                    program.wait_window(FRAME)
                    window = None
                    for step, expectation in steps:
                        if step:
                            keys(*step.split())
                        window = expect(program, expectation)
                    title = window.name
                    keys("alt+c")
                    program.wait_gone(title)

    def test_exit_by_keys_closes_every_window(self):
        with Program() as program:
            keys("Alt_L", "Return")
            program.wait_window("Tabs ...")
            # Back to the frame through the window manager's window switching.
            keys("alt+Tab")
            program.wait_window(FRAME)
            keys("Alt_L", "Right", "Return")
            program.wait_window("Call procedures")
            keys("alt+Tab")
            program.wait_window(FRAME)
            keys("alt+f")
            expect(program, "highlight:File > Print Setup...")
            keys("x")
            self.assertEqual(program.wait_end(), 0)


class Windows(unittest.TestCase):
    def open(self, program, keys_to_open, title):
        keys(*keys_to_open)
        window = program.wait_window(title)
        lists = find_all(window, pyatspi.ROLE_LIST)
        wait_for("the focus in the first list", lambda: focused(lists[0]))
        return window, lists

    def test_letters_and_the_highlight_in_a_list(self):
        # Every entry begins with a blank: a typed letter finds the next entry that begins with
        # it all the same, round to the first. The highlight never goes: Ctrl+click on it and a
        # click below the entries leave it, and its tab, where they are.
        with Program() as program:
            window, (entries,) = self.open(program, ["Alt_L", "Return"], "Tabs ...")
            for letter, tab in [("i", "You are on tab 3"), ("p", "You are on tab 4"),
                                ("p", "You are on tab 2"), ("a", "This is tab 1"),
                                ("p", "You are on tab 2")]:
                keys(letter)
                wait_for(tab, lambda: tab_texts(window) == [tab])
            projects = find(entries, pyatspi.ROLE_LIST_ITEM, " Projects")
            box = entries.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            row = projects.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            last = find(entries, pyatspi.ROLE_LIST_ITEM, " Project Subsets")
            below = last.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            clicks = [((row.x + row.width // 2, row.y + row.height // 2), "ctrl")]
            if below.y + below.height + 2 < box.y + box.height - 2:  # a style with room left
                clicks.append(((row.x + row.width // 2, below.y + below.height + 2), None))
            for where, modifier in clicks:
                subprocess.run(["xdotool", "mousemove", "--sync", *map(str, where)], check=True)
                if modifier:
                    subprocess.run(["xdotool", "keydown", modifier, "click", "1", "keyup",
                                    modifier], check=True)
                else:
                    subprocess.run(["xdotool", "click", "1"], check=True)
                keys("Tab", "shift+Tab")  # every event before these has been handled
                wait_for("the focus back in the list", lambda: focused(entries))
                self.assertTrue(has(projects, pyatspi.STATE_SELECTED), where)
                self.assertEqual(tab_texts(window), ["You are on tab 2"])
            keys("Escape")
            program.wait_gone("Tabs ...")

    def test_tabs_window(self):
        with Program() as program:
            window, (entries,) = self.open(program, ["Alt_L", "Return"], "Tabs ...")
            headings = find(window, pyatspi.ROLE_PAGE_TAB_LIST)
            check = find(window, pyatspi.ROLE_CHECK_BOX, " Hide Sheet")
            close = find(window, pyatspi.ROLE_PUSH_BUTTON, "Close")

            keys("Down")  # the first key lands on the first entry
            wait_for("tab 1", lambda: headings.name == "Tab 1")
            self.assertEqual(tab_texts(window), ["This is tab 1"])
            keys("Down")
            wait_for("tab 2", lambda: tab_texts(window) == ["You are on tab 2"])
            keys("End")
            wait_for("tab 4", lambda: tab_texts(window) == ["You are on tab 4"])
            self.assertEqual(headings.name, "Tab 4")

            keys("Tab")
            wait_for("the focus on the check box", lambda: focused(check))
            keys("space")
            wait_for("the headings hidden", lambda: not showing(headings))
            self.assertTrue(has(check, pyatspi.STATE_CHECKED))
            self.assertEqual(tab_texts(window), ["You are on tab 4"])

            # The explanation is a text, not a stop: Tab goes from the check box to Close.
            keys("Tab")
            wait_for("the focus on Close", lambda: focused(close))
            keys("shift+Tab", "shift+Tab")
            wait_for("the focus back in the list", lambda: focused(entries))
            keys("Escape")
            program.wait_gone("Tabs ...")

    def test_action_windows(self):
        for command_keys, title in [
            (["Alt_L", "Right", "Return"], "Call procedures"),
            (["Alt_L", "Right", "Right", "Return"], "Aesthetics"),
        ]:
            with self.subTest(title), Program() as program:
                window, (tabs, actions) = self.open(program, command_keys, title)
                keys("End")
                wait_for("tab 4", lambda: tab_texts(window) == ["You are on tab 4"])

                keys("Tab")
                wait_for("the focus in the second list", lambda: focused(actions))
                keys("End")
                self.expect_message(program, "Start Korvex selected")
                keys("Return")
                self.wait_message_closed(program)
                wait_for("the focus back in the second list", lambda: focused(actions))
                keys("Up")
                self.expect_message(program, "Print Log selected")
                keys("space")
                self.wait_message_closed(program)
                wait_for("the focus back in the second list", lambda: focused(actions))

                keys("Home")
                self.expect_message(program, "You have called the configuration program.")
                keys("Return")
                self.wait_message_closed(program)
                # This action hands the focus to the first list; the tab stays as it was.
                wait_for("the focus in the first list", lambda: focused(tabs))
                self.assertEqual(tab_texts(window), ["You are on tab 4"])

                keys("alt+c")
                program.wait_gone(title)

    def expect_message(self, program, text):
        def box():
            alerts = [w for w in program.windows() if w.getRole() == pyatspi.ROLE_ALERT]
            return alerts[0] if len(alerts) == 1 and has(alerts[0], pyatspi.STATE_ACTIVE) else None

        alert = wait_for('message "%s"' % text, box)
        self.assertEqual(shown_texts(alert), [text])
        ok = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
        wait_for("the focus on OK", lambda: focused(ok))

    def wait_message_closed(self, program):
        wait_for(
            "the message box to close",
            lambda: not [w for w in program.windows() if w.getRole() == pyatspi.ROLE_ALERT],
        )


if __name__ == "__main__":
    unittest.main()
