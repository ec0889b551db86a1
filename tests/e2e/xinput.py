"""Input as a user gives it, through XTEST (xdotool) and the window manager (wmctrl), and the
places on the program's windows where it goes."""

import subprocess

from xrun import TIMEOUT, run, wait_for
from xwindows import focused_window, geometry

def activate(win):
    """Asks the window manager to activate the window and waits until it has the X focus."""
    run("xdotool", "windowactivate", "--sync", str(win.id))
    wait_for(f"the keyboard focus on {win}", lambda: focused_window() == win.id)


def key(*keys):
    """Types keys (xdotool names: "alt+f", "Return", ...) into the focused window."""
    run("xdotool", "key", "--delay", "40", *keys)


def burst(*keys):
    """Types keys with no delay. A busy machine may still let the program handle the first
    before the last is typed, and a window it opened meanwhile take the rest: where they must
    all reach the window that has the focus now, type them while the program is held
    (Program.held)."""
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


def pointer_to(win, x, y):
    """Moves the pointer to (x, y) of the window's client area."""
    run("xdotool", "mousemove", "--window", str(win.id), str(x), str(y))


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
