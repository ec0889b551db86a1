#!/usr/bin/env python3
"""The real quorvane.exe under Wine on a private X server, driven by X input.

Usage: scenarios.py PROGRAM_DIR PROBE_EXE WORKDIR [unittest arguments]
       scenarios.py --check-helpers   (the end-to-end helpers used here all exist)

Expects $DISPLAY to be a private X server with an EWMH window manager (tests/with-xvfb.sh
--wm). Builds one Wine prefix under WORKDIR and runs the scenarios in it one after the other:
the desktop setting they watch belongs to the whole prefix. What is read back comes from the X
server, from the settings file the program leaves in the prefix, from its exit code, and from
Wine's own user32 through the probe (PROBE_EXE, run inside the same Wine session). Every Wine
process runs under `timeout`; its 124 fails the scenario.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import inifiles  # noqa: E402
import xdesk  # noqa: E402
from scenario import (CALL, COMMAND_OF, PRETTIER, TABS, answer_box_after_the_frame,  # noqa: E402
                      assert_closed_newest_first, keeps_evidence)

PROGRAM = None
PROBE = None
WORKDIR = None
PREFIX = None

WARNING_TITLE = "quorvane"  # the program file's name without its extension
ICON_SVG = os.path.join(HERE, "..", "..", "packaging", "io.github.quorvane.Quorvane.svg")

RUN_LIMIT = 180  # seconds any one Wine process may run
START_LIMIT = 60  # seconds for the frame to appear (Wine's first start in a prefix is slow)


# The program runs with Wine's heap checks: freed blocks are filled with a pattern, and a free or
# reallocation of a block that is not one is reported on its output. A use after free then shows
# on every run, not only when the freed memory happens to be reused in time to crash.
PROGRAM_WINEDEBUG = "-all,warn+heap,err+heap"
HEAP_FAULT = re.compile(r"^[0-9a-f]+:(warn|err):heap:.*$", re.MULTILINE)


def wine_env(debug="-all"):
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG=debug,
               # No downloads of Mono or Gecko, and no menu entries in the user's desktop.
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    env.pop("SESSION_MANAGER", None)
    return env


def wine(*args, limit=RUN_LIMIT):
    """Runs a Windows program to its end; returns (exit code, output)."""
    done = subprocess.run(["timeout", "--kill-after=5", str(limit), "wine", *args],
                          env=wine_env(), capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout


def probe(*args):
    code, out = wine(PROBE, *args, limit=60)
    if code != 0:
        raise AssertionError(f"probe {' '.join(args)} failed with {code}")
    return out.strip()


def settings_file():
    """Where %APPDATA%\\Quorvane\\Quorvane.INI lies in the prefix."""
    found = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData", "Roaming",
                                   "Quorvane", "Quorvane.INI"))
    return found[0] if found else None


class WineProgram(xdesk.Program):
    """quorvane.exe under Wine. Its windows carry Wine's process ids, not this one's, but the
    private display holds no one else's."""

    def __init__(self, log_path):
        self.log_path = log_path
        with open(log_path, "ab") as log:
            self.proc = xdesk._spawn(
                ["timeout", "--kill-after=5", str(RUN_LIMIT), "wine",
                 os.path.join(PROGRAM, "quorvane.exe")],
                env=wine_env(PROGRAM_WINEDEBUG), stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        self.pid = self.proc.pid

    def windows(self):
        return xdesk.managed_windows()

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        return self.proc.wait()


class Scenario(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(WORKDIR, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.programs = []
        path = settings_file()
        if path:
            os.remove(path)
        # As a user who drags with full window contents would have it.
        probe("set-drag", "1")
        self.assertEqual(probe("drag"), "1", "the drag setting before the program starts")

    def start(self):
        log = os.path.join(self.dir, f"program-{len(self.programs) + 1}.log")
        program = WineProgram(log)
        self.programs.append(program)
        self.addCleanup(program.kill)
        return program, program.window(xdesk.FRAME_TITLE, timeout=START_LIMIT)

    def open_window(self, program, frame, title, besides=()):
        xdesk.choose_from_bar(frame, COMMAND_OF[title])
        return program.window(title, besides=besides)

    def exit_program(self, program, frame):
        xdesk.choose_exit(frame)
        code = program.exit_code(timeout=30)
        self.assertNotEqual(code, 124, "the program outlived its time limit")
        faults = [m.group(0) for m in HEAP_FAULT.finditer(program.log())]
        self.assertEqual(faults, [], "what Wine's heap checks reported")
        self.assertEqual(code, 0, "exit code after E&xit")

    def assertPlacementKeys(self, entries, resizable):
        """The keys the Linux build writes, in its order, with plausible values."""
        self.assertIsNotNone(entries, "the section is missing")
        expected = ["Maximize", "Minimize", "XPos", "YPos"] + (
            ["Width", "Height"] if resizable else [])
        self.assertEqual([k for k, _ in entries], expected, f"keys of {entries}")
        values = dict(entries)
        self.assertEqual((values["Maximize"], values["Minimize"]), ("No", "No"))
        for k in expected[2:]:
            self.assertRegex(values[k], r"^-?\d+$", f"{k} in {entries}")

    def open_print_log_box(self, program, call):
        """Clicks " Print Log", the fourth entry of the second list, and waits for its box,
        which must say so."""
        xdesk.activate(call)
        xdesk.click(call, *xdesk.second_list_row(call, 4))
        box = program.message_box(over=call)
        self.assertEqual(xdesk.box_text(box), "Print Log selected", f"the text of {box}")
        return box

    # --------------------------------------------------------------------------------------

    @keeps_evidence
    def test_1_every_window_from_the_menu_then_exit(self):
        program, frame = self.start()
        self.assertEqual(probe("drag"), "0", "full-window dragging while the program runs")

        opened = []
        for title in (TABS, CALL, PRETTIER):
            win = self.open_window(program, frame, title)
            self.assertEqual(xdesk.transient_for(win), frame.id, f"the owner of {win}")
            opened.append(win)
        # Each window shows the program's icon (the executable's resource), not Wine's default.
        for win in [frame] + opened:
            xdesk.wait_for(f"an icon on {win}", lambda: xdesk.icon_pictures(win))
            self.assertLess(xdesk.icon_difference(win, ICON_SVG), 12,
                            f"the icon of {win} against the program's SVG")
        self.exit_program(program, frame)
        for win in opened:
            self.assertFalse(xdesk.exists(win), f"{win} after the end")
        self.assertEqual(probe("drag"), "1", "full-window dragging after the end")

        # The layout of the Linux build.
        path = settings_file()
        self.assertIsNotNone(path, "no Quorvane.INI under %APPDATA%\\Quorvane")
        sections = inifiles.read_ini(path)
        assert_closed_newest_first(self, sections)
        self.assertEqual(sections[4][1], [("Sectors", "0")])

    @keeps_evidence
    def test_2_a_message_box_blocks_only_its_window(self):
        program, frame = self.start()
        call = self.open_window(program, frame, CALL)
        box = self.open_print_log_box(program, call)

        xdesk.activate(call)
        xdesk.key("Escape")
        # The frame still takes input and the new window runs on: Escape closes it. The
        # window under the box has not taken the first Escape by then.
        tabs = self.open_window(program, frame, TABS)
        xdesk.activate(tabs)
        xdesk.key("Escape")
        program.gone(tabs)
        self.assertTrue(xdesk.exists(call), "the window under the box after Escape")
        self.assertTrue(xdesk.exists(box), "the message box after the other window closed")

        answer_box_after_the_frame(program, frame, box, call)
        self.exit_program(program, frame)

    @keeps_evidence
    def test_3_log_off_is_refused_with_a_warning(self):
        program, frame = self.start()
        asking = subprocess.Popen(
            ["timeout", "--kill-after=5", "120", "wine", PROBE, "end-session",
             xdesk.FRAME_TITLE],
            env=wine_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: asking.poll() is None and asking.kill())
        box = program.window(WARNING_TITLE, timeout=30)
        self.assertTrue(asking.poll() is None, "the system's question was answered before "
                        "the warning was")
        xdesk.activate(box)
        self.assertEqual(xdesk.box_text(box), "Application still active.\n\n"
                         "Quit the application before quitting Windows.", f"the text of {box}")
        xdesk.key("Return")
        out, _ = asking.communicate(timeout=60)
        self.assertEqual(asking.returncode, 0, "the probe's question")
        self.assertEqual(out.strip(), "0", "the answer to the log-off query (0: refused)")
        program.gone(box)
        self.assertTrue(program.running(), "the program after the refused log-off")
        self.exit_program(program, frame)

    @keeps_evidence
    def test_4_print_setup_without_a_printer_gives_the_frame_back(self):
        # A prefix has no printer of the system's: the system's dialog cannot open, and the
        # frame must say so and not stay blocked.
        program, frame = self.start()
        xdesk.activate(frame)
        xdesk.key("alt+f", "r")
        box = program.message_box(over=frame)
        xdesk.activate(box)
        self.assertEqual(xdesk.box_text(box), "No printer is installed.", f"the text of {box}")
        xdesk.key("Return")
        program.gone(box)
        self.exit_program(program, frame)


def missing_helpers():
    """The names this driver takes from the end-to-end helpers that they no longer have: the
    Linux suite runs this check, since the Wine tests run only with the Windows build."""
    with open(__file__, encoding="utf-8") as f:
        source = f.read()
    modules = {"xdesk": xdesk, "inifiles": inifiles}
    used = set(re.findall(r"\b(xdesk|inifiles)\.(\w+)", source))
    return sorted(f"{m}.{name}" for m, name in used if not hasattr(modules[m], name))


def main(argv):
    global PROGRAM, PROBE, WORKDIR, PREFIX
    if argv[1:] == ["--check-helpers"]:
        missing = missing_helpers()
        for name in missing:
            print(f"scenarios.py: the end-to-end helpers have no {name}", file=sys.stderr)
        return 1 if missing else 0
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    PROGRAM, PROBE, WORKDIR = (os.path.abspath(a) for a in argv[1:4])
    if not os.environ.get("DISPLAY"):
        print("scenarios.py: no DISPLAY; run it under tests/with-xvfb.sh --wm", file=sys.stderr)
        return 2
    shutil.rmtree(WORKDIR, ignore_errors=True)
    os.makedirs(WORKDIR)
    PREFIX = os.path.join(WORKDIR, "prefix")

    def stopped(signum, _frame):
        xdesk.kill_everything()
        subprocess.run(["wineserver", "-k"], env=wine_env(), timeout=30)
        os._exit(128 + signum)

    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGHUP, stopped)

    code, _ = wine("wineboot", "--init", limit=300)
    if code != 0:
        print(f"scenarios.py: wineboot --init failed ({code})", file=sys.stderr)
        return 1
    # A crash prints its backtrace into the program's output and ends it, instead of waiting
    # on Wine's crash dialog.
    wine("reg", "add", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug", "/v",
         "Debugger", "/d", "winedbg --auto %ld %ld", "/f", limit=60)
    try:
        loader = unittest.TestLoader()
        names = argv[4:]
        suite = (loader.loadTestsFromNames(names, sys.modules[__name__]) if names
                 else loader.loadTestsFromTestCase(Scenario))
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        # No Wine process may outlive the run, the wine server included.
        subprocess.run(["timeout", "60", "wineserver", "-k"], env=wine_env())
    failed = len({getattr(case, "test_case", case).id()
                  for case, _ in result.failures + result.errors})
    passed = result.testsRun - failed - len(result.skipped)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
