"""Drives Quorvane on an X display from outside, as a user and a window manager would.

Input goes in through XTEST (xdotool) and the window manager (wmctrl); everything read back
comes from the X server (wmctrl, xprop, xwininfo) or from screenshots; the files the program
writes are read by inifiles.py. Nothing here talks to the program in any other way.

Every wait polls a condition up to a bound; nothing sleeps for a fixed time to let the program
"catch up".
"""

import os
import re
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

TIMEOUT = 10.0  # seconds for any one condition


class WaitTimeout(AssertionError):
    pass


def wait_for(what, probe, timeout=TIMEOUT, interval=0.05):
    """Returns probe()'s first truthy value; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def run(*args, timeout=TIMEOUT, check=True, text=True):
    try:
        done = subprocess.run(args, capture_output=True, text=text, timeout=timeout,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise WaitTimeout(f"{' '.join(args)} did not finish within {timeout:g} s") from None
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr!r}")
    return done.stdout


# --- windows ------------------------------------------------------------------------------

@dataclass(frozen=True)
class Win:
    id: int
    pid: int
    title: str

    def __str__(self):
        return f'{self.id:#x} "{self.title}"'


_WMCTRL_LINE = re.compile(r"^(0x[0-9a-fA-F]+)\s+-?\d+\s+(\d+)\s+\S+ (.*)$")


def managed_windows():
    """The windows the window manager manages, in its client-list order (oldest first)."""
    wins = []
    for line in run("wmctrl", "-lp", check=False).splitlines():
        m = _WMCTRL_LINE.match(line)
        if m:
            wins.append(Win(int(m.group(1), 16), int(m.group(2)), m.group(3)))
    return wins


def exists(win):
    return any(w.id == win.id for w in managed_windows())


def geometry(win):
    """(x, y, width, height) of the client area, x and y relative to the root window."""
    out = run("xwininfo", "-id", str(win.id))

    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", out).group(1))

    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def frame_extents(win):
    """(left, right, top, bottom) of the decoration that the window manager put around it."""
    out = run("xprop", "-id", str(win.id), "_NET_FRAME_EXTENTS", check=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else (0, 0, 0, 0)


def outer_geometry(win):
    """(x, y, width, height) including the decoration."""
    x, y, w, h = geometry(win)
    left, right, top, bottom = frame_extents(win)
    return (x - left, y - top, w + left + right, h + top + bottom)


def wm_state(win):
    out = run("xprop", "-id", str(win.id), "_NET_WM_STATE", check=False)
    return set(re.findall(r"_NET_WM_STATE_\w+", out))


MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


def allowed_actions(win):
    """What the window manager lets the user do with the window (_NET_WM_ALLOWED_ACTIONS), as
    short names: "close", "minimize", "maximize_horz", ..."""
    out = run("xprop", "-id", str(win.id), "_NET_WM_ALLOWED_ACTIONS", check=False)
    return {a.lower() for a in re.findall(r"_NET_WM_ACTION_(\w+)", out)}


def transient_for(win):
    out = run("xprop", "-id", str(win.id), "WM_TRANSIENT_FOR", check=False)
    m = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
    return int(m.group(1), 16) if m else None


def focused_window():
    out = run("xdotool", "getwindowfocus", check=False).strip()
    return int(out) if out.isdigit() else None


# --- input --------------------------------------------------------------------------------

def activate(win):
    """Asks the window manager to activate the window and waits until it has the X focus."""
    run("xdotool", "windowactivate", "--sync", str(win.id))
    wait_for(f"the keyboard focus on {win}", lambda: focused_window() == win.id)


def key(*keys):
    """Types keys (xdotool names: "alt+f", "Return", ...) into the focused window."""
    run("xdotool", "key", "--delay", "40", *keys)


def burst(*keys):
    """Types keys with no delay: the X server takes them all before any client can react, so
    they all reach the window that has the focus now."""
    run("xdotool", "key", "--delay", "0", *keys)


def click(win, x, y):
    """A left click at (x, y) of the window's client area."""
    run("xdotool", "mousemove", "--window", str(win.id), str(x), str(y), "click", "1")


def move(win, x, y):
    """Asks the window manager to move the window."""
    run("xdotool", "windowmove", str(win.id), str(x), str(y))


def close_boxes(wins):
    """What the close boxes of their title bars do: the window manager's close requests, all
    sent at once."""
    requests = [subprocess.Popen(["wmctrl", "-i", "-c", hex(w.id)], stdin=subprocess.DEVNULL)
                for w in wins]
    for r in requests:
        if r.wait(TIMEOUT) != 0:
            raise RuntimeError(f"wmctrl -c failed for one of {', '.join(map(str, wins))}")


def maximize(win):
    run("wmctrl", "-i", "-r", hex(win.id), "-b", "add,maximized_vert,maximized_horz")


def pixels(win, x, y, w, h):
    """The raw RGB bytes of a rectangle of the window's client area, as the X server has it."""
    return run("import", "-window", str(win.id), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
               "rgb:-", text=False)


def pointer_to(win, x, y):
    """Moves the pointer to (x, y) of the window's client area."""
    run("xdotool", "mousemove", "--window", str(win.id), str(x), str(y))


def screenshot(path, win=None):
    """The whole screen, or cut to the window with its decoration, as a small PNG."""
    shot = path + ".full.png"
    run("import", "-window", "root", shot, timeout=30)
    args = ["convert", shot]
    if win is not None:
        x, y, w, h = outer_geometry(win)
        args += ["-crop", f"{w}x{h}+{max(x, 0)}+{max(y, 0)}", "+repage"]
    run(*args, "-strip", path, timeout=30)
    os.remove(shot)
    return path


# --- the frame's menu bar -----------------------------------------------------------------

BAR_COMMANDS = ["Changing Tabs", "Call A Procedure", "Prettier"]


def choose_from_bar(frame, command):
    """Chooses one of the three commands on the menu bar with the keyboard (Alt, arrows, Enter)."""
    activate(frame)
    key("alt", *["Right"] * BAR_COMMANDS.index(command), "Return")


def choose_exit(frame):
    activate(frame)
    key("alt+f", "x")


# --- the demonstration windows -----------------------------------------------------------

OWNED_SIZE_DU = (260, 203)  # every demonstration window's size in dialog units


def dialog_unit(win):
    """Pixels per dialog unit (horizontal, vertical) of a demonstration window, from its size."""
    _, _, width, height = geometry(win)
    return width / OWNED_SIZE_DU[0], height / OWNED_SIZE_DU[1]


def second_list_row(win, row):
    """A point inside row `row` (from 1) of the second list of the call procedures or the
    aesthetics window: the list stands at (3, 96) dialog units, each row one line high."""
    unit_x, unit_y = dialog_unit(win)
    line = 8 * unit_y  # the font's height
    return round(3 * unit_x) + 20, round(96 * unit_y + 2 + (row - 0.5) * line)


# --- processes ----------------------------------------------------------------------------

_children = []  # every process started here that may outlive its owner's cleanup


def _spawn(args, **kwargs):
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, **kwargs)
    _children.append(proc)
    return proc


def kill_everything():
    """Last resort when the driver itself is told to stop: no started process may survive it."""
    for proc in _children:
        if proc.poll() is None:
            proc.kill()


def x_server_pid(server):
    """The pid of the X server `server` (a program name: Xvfb, Xwayland) that serves
    $DISPLAY, found by its command line."""
    display = os.environ["DISPLAY"].split(".")[0].encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if os.path.basename(args[0]) == server.encode() and display in args[1:]:
            return int(pid)
    raise AssertionError(f"no {server} serves {display.decode()}")


# --- the program --------------------------------------------------------------------------

FRAME_TITLE = "Orvella Demo APP"
CLOSE_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


class Program:
    """One running copy of the program with its own settings directory."""

    def __init__(self, binary, config_home, log_path, args=(), env=None, ignored=()):
        """`ignored`: close signals it starts with ignored, as under nohup; the others start
        with their default action, whatever the driver was started with."""
        env = dict(os.environ, XDG_CONFIG_HOME=config_home, QT_QPA_PLATFORM="xcb", **(env or {}))
        env.pop("SESSION_MANAGER", None)  # never join a session of the developer's desktop
        self.log_path = log_path

        def dispositions():
            for signum in CLOSE_SIGNALS:
                signal.signal(signum, signal.SIG_IGN if signum in ignored else signal.SIG_DFL)

        with open(log_path, "ab") as log:
            self.proc = _spawn([binary, *args], env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True, preexec_fn=dispositions)
        self.pid = self.proc.pid

    def ignores(self, signum):
        """Whether the kernel has the signal as ignored for the running program."""
        with open(f"/proc/{self.pid}/status") as f:
            mask = next(int(line.split()[1], 16) for line in f if line.startswith("SigIgn:"))
        return bool(mask >> (signum - 1) & 1)

    def windows(self):
        return [w for w in managed_windows() if w.pid == self.pid]

    def window(self, title, besides=(), timeout=TIMEOUT):
        """Waits for a window of this program with this title that is not in `besides`."""
        skip = {w.id for w in besides}

        def probe():
            if self.proc.poll() is not None:
                raise AssertionError(f"program ended ({self.proc.returncode}) while waiting "
                                     f'for "{title}"')
            return next((w for w in self.windows() if w.title == title and w.id not in skip),
                        None)

        return wait_for(f'a window "{title}" of pid {self.pid}', probe, timeout)

    def frame(self):
        return self.window(FRAME_TITLE)

    def message_box(self, over):
        """Waits for a message box (blank title) that stands over the window `over`."""
        return wait_for(f"a message box over {over}",
                        lambda: next((w for w in self.windows()
                                      if not w.title.strip() and transient_for(w) == over.id),
                                     None))

    def gone(self, win):
        wait_for(f"{win} to close", lambda: not exists(win))

    def running(self):
        return self.proc.poll() is None

    def exit_code(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout(f"pid {self.pid} did not end within {timeout:g} s") from None

    def signal(self, signum):
        self.proc.send_signal(signum)

    def kill(self):
        """SIGKILL unless it has ended; returns its exit status (-9 when killed)."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        return self.proc.wait()

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""


class BellWatch:
    """Counts the X server's bells (XKB bell events), rung by any client, through xkbevd."""

    def __init__(self, workdir):
        self.dir = tempfile.mkdtemp(prefix="bells-", dir=workdir)
        self.record = os.path.join(self.dir, "bells")
        config = os.path.join(self.dir, "xkbevd.cf")
        with open(config, "w") as f:
            # No event variables: xkbevd garbles the command when one expands to nothing.
            f.write(f'Bell() shell "echo bell >> {self.record}"\n')
        self.proc = _spawn(["xkbevd", "-cfg", config], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        # xkbevd rings a bell of its own once it listens.
        wait_for("xkbevd to listen", lambda: self._rung() >= 1)

    def _rung(self):
        try:
            with open(self.record) as f:
                return sum(1 for line in f if line.strip() == "bell")
        except FileNotFoundError:
            return 0

    def count(self):
        """Bells rung since the watch started."""
        return self._rung() - 1

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()
