"""The processes a scenario starts: copies of the program, a bell counter, and the X server
found by its command line."""

import contextlib
import os
import signal
import subprocess
import tempfile

from xrun import TIMEOUT, WaitTimeout, wait_for
from xwindows import exists, managed_windows, transient_for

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

    def __init__(self, binary, config_home, log_path, args=(), env=None, ignored=(), cwd=None):
        """`env`: variables set on top of the driver's, None for one to remove. `ignored`: close
        signals it starts with ignored, as under nohup; the others start with their default
        action, whatever the driver was started with."""
        changes = env or {}
        env = dict(os.environ, XDG_CONFIG_HOME=config_home, QT_QPA_PLATFORM="xcb")
        env.update({name: value for name, value in changes.items() if value is not None})
        for name in [name for name, value in changes.items() if value is None]:
            env.pop(name, None)
        env.pop("SESSION_MANAGER", None)  # never join a session of the developer's desktop
        self.log_path = log_path

        def dispositions():
            for signum in CLOSE_SIGNALS:
                signal.signal(signum, signal.SIG_IGN if signum in ignored else signal.SIG_DFL)

        with open(log_path, "ab") as log:
            self.proc = _spawn([binary, *args], env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True, preexec_fn=dispositions, cwd=cwd)
        self.pid = self.proc.pid

    def ignores(self, signum):
        """Whether the kernel has the signal as ignored for the running program."""
        return self._signal_mask("SigIgn", signum)

    def catches(self, signum):
        """Whether the running program has a handler of its own for the signal."""
        return self._signal_mask("SigCgt", signum)

    def _signal_mask(self, field, signum):
        with open(f"/proc/{self.pid}/status") as f:
            mask = next(int(line.split()[1], 16) for line in f if line.startswith(field + ":"))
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

    def has_loaded(self, library):
        """Whether a shared library whose file name starts with `library` is mapped."""
        with open(f"/proc/{self.pid}/maps") as f:
            return any(line.rstrip().rsplit("/", 1)[-1].startswith(library) for line in f)

    def running(self):
        return self.proc.poll() is None

    def exit_code(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout(f"pid {self.pid} did not end within {timeout:g} s") from None

    def signal(self, signum):
        self.proc.send_signal(signum)

    @contextlib.contextmanager
    def held(self):
        """Holds the program still (SIGSTOP) until the block ends. Input given meanwhile waits
        in its X connection and goes to the window that has the X focus now, since only the
        program could move the focus; let go, it handles all of it in one go."""
        self.signal(signal.SIGSTOP)
        try:
            wait_for(f"pid {self.pid} to stop", self._stopped)
            yield
        finally:
            self.signal(signal.SIGCONT)

    def _stopped(self):
        """Whether no thread of the program runs: all stopped, or the program has ended."""
        tasks = f"/proc/{self.pid}/task"
        try:
            tids = os.listdir(tasks)
        except FileNotFoundError:
            return True
        for tid in tids:
            try:
                with open(f"{tasks}/{tid}/stat") as f:
                    state = f.read().rpartition(")")[2].split()[0]
            except OSError:
                continue  # a thread that has just ended
            if state not in ("T", "Z", "X"):
                return False
        return True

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
