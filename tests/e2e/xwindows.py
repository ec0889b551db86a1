"""What the X server and the window manager say about the windows on the display: the list,
geometry, states, owners, the focus, pixels and screenshots."""

import os
import re
from dataclasses import dataclass

from xrun import run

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


_XWININFO_CHILD = re.compile(r'^\s*(0x[0-9a-fA-F]+) "(.*)": .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s')


def root_children():
    """The root window's named children, oldest first, with no window manager to ask: each as
    (Win with pid 0, (x, y, width, height))."""
    found = []
    for line in run("xwininfo", "-root", "-children", check=False).splitlines():
        m = _XWININFO_CHILD.match(line)
        if m:
            width, height, x, y = (int(v) for v in m.groups()[2:])
            found.append((Win(int(m.group(1), 16), 0, m.group(2)), (x, y, width, height)))
    return found


def exists(win):
    return any(w.id == win.id for w in managed_windows())


def viewable(win):
    """Whether the X server shows the window now; unlike the window manager's list, this does
    not lag behind the program's own requests."""
    out = run("xwininfo", "-id", str(win.id), check=False)
    return "Map State: IsViewable" in out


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


def icccm_state(win):
    """The state the window manager gives the window in WM_STATE: "Normal", "Iconic", ..."""
    out = run("xprop", "-id", str(win.id), "WM_STATE", check=False)
    m = re.search(r"window state: (\w+)", out)
    return m.group(1) if m else None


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


def active_window():
    """The window the window manager has made active (_NET_ACTIVE_WINDOW), or None."""
    out = run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
    m = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
    active = int(m.group(1), 16) if m else 0
    return active or None


def pixels(win, x, y, w, h):
    """The raw RGB bytes (one byte a channel) of a rectangle of the window's client area, as
    the X server has it."""
    return run("import", "-window", str(win.id), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
               "-depth", "8", "rgb:-", text=False)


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


def icon_pictures(win):
    """The pictures of the window's _NET_WM_ICON, as {(width, height): [ARGB, ...]}."""
    # As numbers: without a format xprop draws the pictures in characters.
    out = run("xprop", "-id", str(win.id), "-notype", "-f", "_NET_WM_ICON", "32c",
              "_NET_WM_ICON", check=False)
    numbers = [int(n) for n in re.findall(r"\d+", out.partition("=")[2])]
    pictures = {}
    while len(numbers) >= 2:
        width, height = numbers[0], numbers[1]
        data, numbers = numbers[2:2 + width * height], numbers[2 + width * height:]
        if width and height and len(data) == width * height:
            pictures[(width, height)] = data
    return pictures


def icon_difference(win, svg):
    """How far the window's icon is from the SVG drawn at the same size: the mean difference of
    a channel (0 to 255) over every picture, both laid on grey; None without an icon."""
    pictures = icon_pictures(win)
    if not pictures:
        return None
    total = count = 0
    for (width, height), argb in pictures.items():
        drawn = run("sh", "-c", 'rsvg-convert -w "$1" -h "$2" "$3" | convert png:- -depth 8 rgba:-',
                    "_", str(width), str(height), svg, text=False)
        for i, value in enumerate(argb):
            alpha = (value >> 24) & 0xFF
            r, g, b, a = drawn[4 * i:4 * i + 4]
            for shown, wanted in (((value >> 16) & 0xFF, r), ((value >> 8) & 0xFF, g),
                                  (value & 0xFF, b)):
                total += abs((shown * alpha + 128 * (255 - alpha)) // 255 -
                             (wanted * a + 128 * (255 - a)) // 255)
                count += 1
    return total / count
