"""The window manager held still, and what it tells a client about its window told in its
place meanwhile: the moments of its framing that a loaded machine stretches out, made to last.

The reports go out through libX11 (ctypes), as a window manager's own do; no tool sends them."""

import contextlib
import ctypes
import ctypes.util
import os
import select
import signal
import time

from xrun import TIMEOUT, WaitTimeout, run, wait_for
from xwindows import geometry

_CONFIGURE_NOTIFY = 22
_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_PROP_MODE_REPLACE = 0
_XA_CARDINAL = 6


class _ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("configure", _ConfigureEvent),
                ("message", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    lib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    for name in ("XFlush", "XSync", "XPending", "XConnectionNumber", "XCloseDisplay"):
        getattr(lib, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync"
                                                           else [])
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
    return lib


@contextlib.contextmanager
def window_manager_held():
    """Holds the window manager that tests/with-xvfb.sh started still (SIGSTOP) until the block
    ends: the windows mapped meanwhile wait to be framed, placed and shown. It is held at a
    moment when it has not grabbed the X server, which would hold every client with it."""
    pid = int(os.environ["QUORVANE_TEST_WM_PID"])
    for attempt in range(10):
        os.kill(pid, signal.SIGSTOP)
        wait_for("the window manager to stop", lambda: _state(pid) in ("T", None))
        try:
            run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", timeout=2)
            break
        except WaitTimeout:
            os.kill(pid, signal.SIGCONT)
            time.sleep(0.05 * attempt)
    else:
        raise WaitTimeout("the window manager kept the X server grabbed")
    try:
        yield
    finally:
        os.kill(pid, signal.SIGCONT)


def _state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0]
    except OSError:
        return None


def report_framing(win, extents):
    """What openbox tells a window that it is about to frame (and any window whose decoration
    it is asked for), told in its place: the decoration (left, right, top, bottom) in
    _NET_FRAME_EXTENTS, and the window at the screen's corner, its frame not placed yet.
    Returns once the program has read both."""
    width, height = geometry(win)[2:]
    with _display() as (lib, display):
        left, _right, top, _bottom = extents
        values = (ctypes.c_long * 4)(*extents)
        lib.XChangeProperty(display, win.id, lib.XInternAtom(display, b"_NET_FRAME_EXTENTS", 0),
                            _XA_CARDINAL, 32, _PROP_MODE_REPLACE, values, 4)
        event = _Event()
        event.configure = _ConfigureEvent(type=_CONFIGURE_NOTIFY, send_event=1, event=win.id,
                                          window=win.id, x=left, y=top, width=width,
                                          height=height)
        lib.XSendEvent(display, win.id, 0, _STRUCTURE_NOTIFY_MASK, ctypes.byref(event))
        _ping(lib, display, win)


def read_up_to_now(win):
    """Returns once the program has read what the X server has sent it about the window so
    far: it answers a ping in the order of its events."""
    with _display() as (lib, display):
        _ping(lib, display, win)


@contextlib.contextmanager
def _display():
    lib = _xlib()
    display = lib.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    try:
        yield lib, display
    finally:
        lib.XCloseDisplay(display)


def _ping(lib, display, win):
    # The answer goes to the root window.
    lib.XSelectInput(display, lib.XDefaultRootWindow(display),
                     _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
    ping = lib.XInternAtom(display, b"_NET_WM_PING", 0)
    stamp = int(time.monotonic() * 1000) & 0x7FFFFFFF
    event = _Event()
    event.message = _ClientMessage(type=_CLIENT_MESSAGE, window=win.id,
                                   message_type=lib.XInternAtom(display, b"WM_PROTOCOLS", 0),
                                   format=32)
    event.message.data[:] = [ping, stamp, win.id, 0, 0]
    lib.XSendEvent(display, win.id, 0, 0, ctypes.byref(event))
    lib.XFlush(display)
    deadline = time.monotonic() + TIMEOUT
    while True:
        while lib.XPending(display):
            lib.XNextEvent(display, ctypes.byref(event))
            m = event.message
            if (event.type == _CLIENT_MESSAGE and m.data[0] == ping and m.data[1] == stamp
                    and m.data[2] == win.id):
                return
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise WaitTimeout(f"{win} did not answer a ping within {TIMEOUT:g} s")
        select.select([lib.XConnectionNumber(display)], [], [], remaining)
