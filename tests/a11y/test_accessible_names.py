"""What a screen reader finds in the real program through AT-SPI: every control by its role
and its text, the lists by what they hold, the list entries with their leading blanks, the
current tab, the message box named by its text. Windows are opened the way an assistive tool would, through the menu entries' actions."""

import unittest

from quorvane_atspi import (
    FRAME, Events, Program, click, find, find_all, focused, has, showing, wait_for,
)
import pyatspi

MENUS = {
    "File": ["Print Setup...", "Exit"],
    "Edit": ["Cut", "Copy", "Paste"],
    "Window": ["Tile", "Cascade", "Arrange Icons"],
    "Help": ["Contents", "Search for Help On...", "How to Use Help"],
}
BAR = ["Changing Tabs", "Call A Procedure", "Prettier", *MENUS]


def names(children, role):
    return [c.name for c in children if c is not None and c.getRole() == role]


def selected(children):
    return [c.name for c in children if c is not None and has(c, pyatspi.STATE_SELECTED)]


def press(acc):
    """The object's first action, as an assistive tool would invoke it."""
    acc.queryAction().doAction(0)


class AccessibleNames(unittest.TestCase):
    def setUp(self):
        self.program = Program()
        self.addCleanup(self.program.end)
        self.bar = find(self.program.frame, pyatspi.ROLE_MENU_BAR)

    def open(self, command, title):
        press(find(self.bar, pyatspi.ROLE_MENU_ITEM, command))
        return self.program.wait_window(title)

    def test_frame_and_its_menus(self):
        frame = self.program.frame
        self.assertEqual(frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertEqual(frame.name, FRAME)
        # The parts that show no name of their own are named for what they are.
        status = find(frame, pyatspi.ROLE_STATUS_BAR)
        self.assertEqual(status.name, "Status")
        self.assertEqual(
            names(status, pyatspi.ROLE_LABEL), ["Menu help", "Zone 2", "Zone 3", "Zone 4"]
        )
        self.assertEqual(self.bar.name, "Application")
        # Access keys are not part of the names; they come as the entries' key bindings.
        self.assertEqual(names(self.bar, pyatspi.ROLE_MENU_ITEM), BAR)
        for menu, items in MENUS.items():
            with self.subTest(menu):
                entry = find(self.bar, pyatspi.ROLE_MENU_ITEM, menu)
                self.assertEqual(entry.queryAction().getKeyBinding(0), "Alt+" + menu[0])
                (popup,) = [c for c in entry if c is not None]
                self.assertEqual(popup.getRole(), pyatspi.ROLE_POPUP_MENU)
                self.assertEqual(popup.name, menu)
                self.assertEqual(names(popup, pyatspi.ROLE_MENU_ITEM), items)
        exit_entry = find(self.bar, pyatspi.ROLE_MENU_ITEM, "Exit")
        self.assertEqual(exit_entry.queryAction().getKeyBinding(0).lower(), "alt+x")

    def test_tabs_window(self):
        window = self.open("Changing Tabs", "Tabs ...")
        (entries,) = find_all(window, pyatspi.ROLE_LIST)
        # The entries keep their leading blank.
        self.assertEqual(
            names(entries, pyatspi.ROLE_LIST_ITEM),
            [" Applications", " Projects", " Imports", " Project Subsets"],
        )
        check = find(window, pyatspi.ROLE_CHECK_BOX, " Hide Sheet")
        self.assertIsNotNone(check)
        self.assertFalse(has(check, pyatspi.STATE_CHECKED))
        self.assertIsNotNone(find(window, pyatspi.ROLE_PUSH_BUTTON, "Close"))
        self.assertEqual(
            [t.name for t in find_all(window, pyatspi.ROLE_LABEL) if showing(t)],
            ["This is tab 1", "(This is the way it will appear to the end user.)"],
        )
        # The sheet's headings: the four tabs and nothing else (a reader says "n of 4"), the
        # current one selected, the list named after it.
        headings = find(window, pyatspi.ROLE_PAGE_TAB_LIST)
        tabs = list(headings)
        self.assertEqual(
            [(t.getRole(), t.name, t.getIndexInParent()) for t in tabs],
            [(pyatspi.ROLE_PAGE_TAB, "Tab %d" % n, n - 1) for n in range(1, 5)],
        )
        self.assertEqual(headings.name, "Tab 1")
        self.assertEqual(selected(tabs), ["Tab 1"])
        self.assertTrue(all(has(t, pyatspi.STATE_SELECTABLE) for t in tabs))

        # A click on an entry found by its name, at the place AT-SPI gives for it.
        click(find(entries, pyatspi.ROLE_LIST_ITEM, " Imports"))
        wait_for("tab 3", lambda: headings.name == "Tab 3")
        self.assertEqual(selected(entries), [" Imports"])
        self.assertEqual(selected(tabs), ["Tab 3"])
        # The focus stays in the list: no tab claims it.
        self.assertFalse([t.name for t in tabs if focused(t)])
        self.assertTrue(showing(find(window, pyatspi.ROLE_LABEL, "You are on tab 3")))

    def test_change_of_tab_reported_as_a_tab_control_does(self):
        events = Events("object:state-changed:selected", "object:property-change:accessible-name")
        self.addCleanup(events.close)
        window = self.open("Changing Tabs", "Tabs ...")
        (entries,) = find_all(window, pyatspi.ROLE_LIST)
        click(find(entries, pyatspi.ROLE_LIST_ITEM, " Projects"))

        # The new tab gains the selection, the old one loses it, the row takes the new name.
        expected = {("selected", "Tab 2", 1), ("selected", "Tab 1", 0), ("accessible-name", "Tab 2", 0)}

        def tab_events(seen):
            found = {
                (kind.rsplit(":", 1)[-1], name, detail)
                for kind, role, name, detail in seen
                if role in (pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST)
            }
            return found if expected <= found else None

        found = events.wait("the change of tab", tab_events)
        self.assertNotIn(("selected", "Tab 2", 0), found)

    def alerts(self):
        return [w for w in self.program.windows() if w.getRole() == pyatspi.ROLE_ALERT]

    def test_lists_named_by_what_they_hold(self):
        # The windows' texts label no list, so each has a plain name of its own.
        for command, title, lists in [
            ("Changing Tabs", "Tabs ...", ["Tabs"]),
            ("Call A Procedure", "Call procedures", ["Tabs", "Actions"]),
            ("Prettier", "Aesthetics", ["Tabs", "Actions"]),
        ]:
            with self.subTest(title):
                window = self.open(command, title)
                self.assertEqual([a.name for a in find_all(window, pyatspi.ROLE_LIST)], lists)

    def test_message_box_text(self):
        window = self.open("Call A Procedure", "Call procedures")
        tabs, actions = find_all(window, pyatspi.ROLE_LIST)
        self.assertEqual(
            names(actions, pyatspi.ROLE_LIST_ITEM),
            [" Configure QVR", " Empty Log", " View Log", " Print Log", " Start Korvex"],
        )
        # The sheet shows no headings in this window.
        self.assertFalse(showing(find(window, pyatspi.ROLE_PAGE_TAB_LIST)))

        events = Events("focus:")
        self.addCleanup(events.close)
        click(find(actions, pyatspi.ROLE_LIST_ITEM, " Print Log"))
        (alert,) = wait_for("the message box", self.alerts)
        # Announced by its message, not by its blank title.
        self.assertEqual(alert.name, "Print Log selected")
        self.assertEqual(
            [t.name for t in find_all(alert, pyatspi.ROLE_LABEL) if showing(t)],
            ["Print Log selected"],
        )
        ok = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
        wait_for("the focus on OK", lambda: focused(ok))
        press(ok)
        wait_for("the message box to close", lambda: not self.alerts())
        wait_for("the focus back in the list", lambda: focused(actions))
        # Back in the list, the focus is reported on its highlighted entry: what a screen
        # reader says is where the user is, not just the list's name.
        events.wait(
            "the focus on the highlighted entry",
            lambda seen: seen and seen[-1][1:3] == (pyatspi.ROLE_LIST_ITEM, " Print Log"),
        )


if __name__ == "__main__":
    unittest.main()
