"""The real program on the current X display, seen through AT-SPI the way a screen reader sees
it, and driven with real key and mouse events (xdotool). Every wait is bounded and ends as soon
as its condition holds.

The binary comes from $QUORVANE_BINARY. The accessibility bus must be up (atspi_session.sh).
"""

import os
import shutil
import subprocess
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

FRAME = "Orvella Demo APP"
WAIT_SECONDS = 15.0


class Timeout(AssertionError):
    pass


def wait_for(what, condition, seconds=WAIT_SECONDS):
    """Polls `condition` until it returns something true and returns that."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = condition()
        except GLib.Error:
            value = None  # an object went away while it was being looked at
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("timed out waiting for " + what)
        time.sleep(0.05)


class Events:
    """AT-SPI events of the given types, recorded from creation on as (type, role, name,
    detail1). A program sends events only while someone listens: create this first."""

    def __init__(self, *types):
        self.seen = []
        self.types = types
        for t in types:
            pyatspi.Registry.registerEventListener(self._record, t)

    def _record(self, event):
        try:
            self.seen.append(
                (event.type, event.source.getRole(), event.source.name, event.detail1))
        except GLib.Error:
            pass  # the source went away

    def wait(self, what, condition, seconds=WAIT_SECONDS):
        """Handles events until `condition(seen)` holds."""
        context = GLib.MainContext.default()

        def ready():
            while context.iteration(False):
                pass
            return condition(self.seen)

        return wait_for(what, ready, seconds)

    def close(self):
        for t in self.types:
            pyatspi.Registry.deregisterEventListener(self._record, t)


def has(acc, state):
    return acc.getState().contains(state)


def showing(acc):
    return has(acc, pyatspi.STATE_SHOWING)


def focused(acc):
    return has(acc, pyatspi.STATE_FOCUSED)


def descendants(acc):
    for child in acc:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_all(root, role=None, name=None):
    return [
        a
        for a in descendants(root)
        if (role is None or a.getRole() == role) and (name is None or a.name == name)
    ]


def find(root, role=None, name=None):
    """The one descendant with this role and name, or None."""
    found = find_all(root, role, name)
    return found[0] if len(found) == 1 else None


def keys(*names):
    """Real key events to the window that has the keyboard focus."""
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


def click(acc):
    """A real left click in the middle of the object's on-screen extents."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


class Program:
    """One run of the program with a private profile; a context manager that ends it."""

    def __init__(self, *args):
        self.home = tempfile.mkdtemp(prefix="quorvane-a11y.")
        runtime = os.path.join(self.home, "run")
        os.mkdir(runtime, 0o700)
        env = dict(
            os.environ,
            XDG_CONFIG_HOME=self.home,
            XDG_RUNTIME_DIR=runtime,
            QT_QPA_PLATFORM="xcb",
            # Qt talks to the accessibility bus only when a screen reader asks, or when told to.
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
        )
        self.process = subprocess.Popen([os.environ["QUORVANE_BINARY"], *args], env=env)
        try:
            self.app = wait_for("the program on the accessibility bus", self._find_app)
            self.frame = self.wait_window(FRAME)
        except BaseException:
            self.end()
            raise

    def _find_app(self):
        if self.process.poll() is not None:
            raise AssertionError("the program ended with status %d" % self.process.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                # Ask the program every time: the tests look at states that change under them.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def windows(self):
        return [w for w in self.app if w is not None and showing(w)]

    def window(self, title):
        found = [w for w in self.windows() if w.name == title]
        return found[0] if len(found) == 1 else None

    def wait_window(self, title, active=True):
        """The window titled `title`, once it is shown (and active, so that keys reach it)."""

        def ready():
            w = self.window(title)
            return w if w and (not active or has(w, pyatspi.STATE_ACTIVE)) else None

        return wait_for('window "%s"' % title, ready)

    def wait_gone(self, title):
        wait_for('window "%s" to go' % title, lambda: self.window(title) is None)

    def wait_end(self):
        """Waits for the program to end by itself and returns its exit status."""
        wait_for("the program to end", lambda: self.process.poll() is not None)
        return self.process.returncode

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=WAIT_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.end()
        return False
