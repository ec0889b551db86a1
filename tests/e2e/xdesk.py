"""Drives Quorvane on an X display from outside, as a user and a window manager would.

Input goes in through XTEST (xdotool) and the window manager (wmctrl); everything read back
comes from the X server (wmctrl, xprop, xwininfo) or from screenshots; the files the program
writes are read by inifiles.py. While the window manager is held still, what it would tell the
program about a window goes out in its place (xmanager.py). Nothing here talks to the program
in any other way.

Every wait polls a condition up to a bound; nothing sleeps for a fixed time to let the program
"catch up".
"""

# One name for the scenarios: each job is a module of its own.
from xinput import *  # noqa: F401,F403
from xmanager import *  # noqa: F401,F403
from xprograms import *  # noqa: F401,F403
from xprograms import _spawn  # noqa: F401  (the Wine driver starts its processes through it)
from xrun import *  # noqa: F401,F403
from xwindows import *  # noqa: F401,F403
