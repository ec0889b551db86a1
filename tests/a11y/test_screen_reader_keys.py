"""The menu keys while a screen reader listens: a client that listens to every key and asks
where the focus is (key_listener.py) makes Qt's bridge hold each key and post a copy later.
Each key is typed on its own, short, with a pause after it, as a person types; each row is
tried several times on one program, and a step that does not happen the first time fails:
typing a key again would hide the lost key."""

import os
import subprocess
import sys
import time
import unittest

from quorvane_atspi import FRAME, Program
from test_keyboard import expect

TRIES = int(os.environ.get("QUORVANE_TRIES", "5"))
HERE = os.path.dirname(os.path.abspath(__file__))


def type_keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)
        time.sleep(0.25)


class ScreenReaderKeys(unittest.TestCase):
    ROWS = [
        ("Alt, Right, Return", ["Alt_L", "Right"], "highlight:Call A Procedure",
         ["Return"], "window:Call procedures"),
        ("F10, Right, Right, Down", ["F10", "Right", "Right"], "highlight:Prettier",
         ["Down"], "window:Aesthetics"),
        ("Alt+F, Down, Escape, Left, Return", ["alt+f", "Down"], "highlight:File > Exit",
         ["Escape", "Left", "Return"], "window:Aesthetics"),
        ("Alt, Right, Right, Right, Down, Escape, Escape, Alt, Return",
         ["Alt_L", "Right", "Right", "Right", "Down"], "highlight:File > Print Setup...",
         ["Escape", "Escape", "Alt_L", "Return"], "window:Tabs ..."),
    ]

    @classmethod
    def setUpClass(cls):
        cls.listener = subprocess.Popen([sys.executable, os.path.join(HERE, "key_listener.py")],
                                        stdout=subprocess.PIPE, text=True)
        if cls.listener.stdout.readline().strip() != "listening":
            cls.listener.kill()
            raise RuntimeError("the key listener did not start")

    @classmethod
    def tearDownClass(cls):
        cls.listener.kill()
        cls.listener.wait()

    def test_menu_keys_reach_the_menus(self):
        for name, first, midway, then, last in self.ROWS:
            with self.subTest(name), Program() as program:
                for _ in range(TRIES):
                    program.wait_window(FRAME)
                    time.sleep(0.3)
                    type_keys(*first)
                    expect(program, midway)
                    type_keys(*then)
                    window = expect(program, last)
                    type_keys("alt+c")
                    program.wait_gone(window.name)

    def test_keys_typed_in_one_burst(self):
        # Esc closes the menu while the keys behind it are still held: they go on to the bar.
        with Program() as program:
            for _ in range(TRIES):
                program.wait_window(FRAME)
                time.sleep(0.3)
                subprocess.run(["xdotool", "key", "--delay", "12", "alt+f", "Down", "Escape",
                                "Left", "Return"], check=True)
                window = expect(program, "window:Aesthetics")
                type_keys("alt+c")
                program.wait_gone(window.name)


if __name__ == "__main__":
    unittest.main()
