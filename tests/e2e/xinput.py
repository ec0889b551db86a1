"""Input as a user gives it, through XTEST (xdotool) and the window manager (wmctrl), and the
places on the program's windows where it goes."""

import subprocess

from xrun import TIMEOUT, run, wait_for
from xwindows import focused_window, geometry, pixels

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


def unmaximize(win):
    run("wmctrl", "-i", "-r", hex(win.id), "-b", "remove,maximized_vert,maximized_horz")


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


SECOND_LIST_DU = (3, 96, 60, 48)  # the second list's place and size in dialog units


def list_rows(win, place_du):
    """The rows a list shows, as (top, bottom) pixel lines of the window's client area, found in
    its pixels: a row is a band of lines that differ from the list's background (its text, or
    the whole row when highlighted), the bands apart by lines of background alone; a band less
    than half as high as the highest is a descender's tail cut off by antialiasing, not a row.
    A row's height is the style's and font's (about 18 pixels under Wine), not a fixed part of
    the list.
    """
    unit_x, unit_y = dialog_unit(win)
    left, top = round(place_du[0] * unit_x), round(place_du[1] * unit_y)
    width, height = round(place_du[2] * unit_x), round(place_du[3] * unit_y)
    # Inside the list's frame, left of where a scroll bar would stand.
    inset = 3
    x, y, w, h = left + inset, top + inset, max(1, width // 2), height - 2 * inset
    data = pixels(win, x, y, w, h)
    lines = [data[r * w * 3:(r + 1) * w * 3] for r in range(h)]
    pixel_counts = {}
    for line in lines:
        for c in range(0, len(line), 3):
            pixel_counts[line[c:c + 3]] = pixel_counts.get(line[c:c + 3], 0) + 1
    background = max(pixel_counts, key=pixel_counts.get)

    def differs(line):
        return any(abs(line[c + i] - background[i]) > 40 for c in range(0, len(line), 3)
                   for i in range(3))

    rows, start = [], None
    for r, line in enumerate(lines + [background * w]):
        if differs(line) and start is None:
            start = r
        elif not differs(line) and start is not None:
            rows.append((y + start, y + r - 1))
            start = None
    highest = max((bottom - top for top, bottom in rows), default=0)
    return [(top, bottom) for top, bottom in rows if 2 * (bottom - top) >= highest]


def second_list_row(win, row):
    """A point inside row `row` (from 1) of the second list of the call procedures or the
    aesthetics window, where the list really shows it."""
    rows = wait_for(f"{row} rows in the second list of {win}",
                    lambda: (found := list_rows(win, SECOND_LIST_DU)) and len(found) >= row
                    and found)
    unit_x, _ = dialog_unit(win)
    top, bottom = rows[row - 1]
    return round(SECOND_LIST_DU[0] * unit_x) + 20, (top + bottom) // 2


BOX_RULE = "---------------------------\n"


def box_text(box):
    """The message a message box shows, as the box copies itself on Ctrl+C (its title, text and
    buttons between lines of dashes, as Windows boxes do) and the X clipboard holds it."""
    # An empty clipboard first, so that a box copied before cannot answer for this one. The
    # owner xclip leaves behind ends when the program takes the clipboard over.
    subprocess.run(["xclip", "-selection", "clipboard", "-loops", "1", "-i", "/dev/null"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10, check=True)
    if focused_window() != box.id:
        activate(box)
    key("ctrl+c")

    def copied():
        out = run("xclip", "-selection", "clipboard", "-o", check=False, timeout=10)
        parts = out.split(BOX_RULE)
        return parts[2].rstrip("\n") if len(parts) >= 5 else None
    return wait_for(f"the text of {box} on the clipboard", copied)
