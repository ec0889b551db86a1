"""The program and the user's session bus. Where the user has one, the program finds it as ever.
Where none can be found but by autolaunching one (an account with no bus address and no bus
socket in its runtime folder, as a package builder's), none is autolaunched for the program:
that would hold its start up for seconds where the home cannot be written, and leave a bus
daemon running after it where the home can."""

import os
import subprocess
import uuid

from scenario import Scenario, keeps_evidence
from xdesk import wait_for

MARK = "QUORVANE_BUS_TEST"
MACHINE_ID = ("/var/lib/dbus/machine-id", "/etc/machine-id")  # where libdbus reads it


def bus_processes(mark):
    """The running dbus-launch and dbus-daemon processes started with MARK=`mark`."""
    entry = f"{MARK}={mark}".encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
            if name not in ("dbus-launch", "dbus-daemon"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if entry in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return found


def bus_clients(address):
    """The process ids of the connections on the bus at `address`."""
    def ask(method, *args):
        return subprocess.run(
            ["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", f"org.freedesktop.DBus.{method}", *args],
            capture_output=True, text=True, timeout=10).stdout
    pids = set()
    for line in ask("ListNames").splitlines():
        name = line.strip().removeprefix('string "').removesuffix('"')
        if name.startswith(":"):
            reply = ask("GetConnectionUnixProcessID", f"string:{name}").split()
            if reply and reply[-1].isdigit():
                pids.add(int(reply[-1]))
    return pids


class SessionBus(Scenario):
    def setUp(self):
        super().setUp()
        self.mark = uuid.uuid4().hex
        # Whatever a bus start left running goes with the scenario.
        self.addCleanup(lambda: [os.kill(pid, 9) for pid in bus_processes(self.mark)])
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)

    def busless(self, home):
        """The environment of an account with no session bus to be found, home `home`."""
        return {"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": self.runtime, "HOME": home,
                MARK: self.mark}

    @keeps_evidence
    def test_1_none_is_autolaunched(self):
        writable = os.path.join(self.dir, "home")
        os.mkdir(writable)
        blocker = os.path.join(self.dir, "file")
        open(blocker, "w").close()
        # A home under a file cannot be made, not even by root.
        for home in (os.path.join(blocker, "home"), writable):
            with self.subTest(home=home):
                program, frame = self.start(env=self.busless(home))
                self.exit_program(program, frame)
                self.assertEqual(program.exit_code(), 0)
                self.assertEqual(bus_processes(self.mark), [], "bus processes left running")
                # dbus-launch notes every bus it starts in the home.
                self.assertFalse(os.path.exists(os.path.join(writable, ".dbus")))

    @keeps_evidence
    def test_2_a_bus_to_be_found_is_used(self):
        home = os.path.join(self.dir, "home")
        os.mkdir(home)
        # The driver's own bus, through its socket in the runtime folder.
        own = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        socket = own.removeprefix("unix:path=").split(",")[0]
        self.assertEqual(os.path.basename(socket), "bus", f"the driver's bus at {own}")
        env = dict(self.busless(home), XDG_RUNTIME_DIR=os.path.dirname(socket))
        program, frame = self.start(env=env)
        wait_for("the program on the bus in its runtime folder",
                 lambda: program.pid in bus_clients(own))
        self.exit_program(program, frame)
        self.assertEqual(program.exit_code(), 0)
        # A bus that an earlier autolaunch announced on the display.
        env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        env.update(HOME=home, XDG_RUNTIME_DIR=self.runtime, **{MARK: self.mark})
        machine = next(open(path).read().strip() for path in MACHINE_ID if os.path.exists(path))
        launched = subprocess.run(["dbus-launch", "--autolaunch", machine, "--sh-syntax"],
                                  env=env, capture_output=True, text=True, timeout=30,
                                  stdin=subprocess.DEVNULL, check=True).stdout
        address = launched.split("DBUS_SESSION_BUS_ADDRESS='", 1)[1].split("'", 1)[0]
        program, frame = self.start(env=self.busless(home))
        wait_for("the program on the bus announced on the display",
                 lambda: program.pid in bus_clients(address))
        self.exit_program(program, frame)
        self.assertEqual(program.exit_code(), 0)
