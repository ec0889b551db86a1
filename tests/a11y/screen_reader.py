"""A real screen reader for the tests: Orca on the current X display and accessibility bus, with
a home of its own, speaking through a speech-dispatcher of its own whose only synthesiser
writes each utterance as a line of text to a file. Nothing of the user's (settings, sound,
speech server, other Orcas) is used or touched.

The display and the accessibility bus must be up (with-xvfb.sh, atspi_session.sh).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
START_SECONDS = 30.0

# Orca's settings for the run; everything else keeps Orca's defaults.
ORCA_SETTINGS = {
    # "3 of 5" after list entries, tabs and menu entries: Orca says it only when asked to.
    "enablePositionSpeaking": True,
}

SPEECHD_CONF = """\
CommunicationMethod "unix_socket"
SocketPath "{socket}"
LogDir "{logs}"
LogLevel 3
DefaultModule capture
AddModule "capture" "sd_generic" "capture.conf"
DefaultLanguage "en"
AudioOutputMethod "alsa"
"""

# sd_generic runs the command for each utterance with $DATA the text (its quotes escaped).
CAPTURE_CONF = """\
GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >>{speech}"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "capture"
DefaultVoice "capture"
"""


def wait_until(what, condition, seconds, alive=()):
    deadline = time.monotonic() + seconds
    while not condition():
        for process, name in alive:
            if process.poll() is not None:
                raise AssertionError("%s ended with status %d" % (name, process.returncode))
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


class ScreenReader:
    """Orca and its speech server, started in __init__ and stopped by end()."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="quorvane-orca.")
        self.processes = []
        try:
            self._start()
        except BaseException:
            self.end()
            raise

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def _start(self):
        home = self.path("home")
        for d in ("home/.config", "home/.local/share", "home/.cache", "speechd/modules", "logs"):
            os.makedirs(self.path(d))
        os.makedirs(self.path("run"), 0o700)
        # No sound card is needed: speech-dispatcher opens ALSA's default device at start.
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        self.speech_file = self.path("speech.txt")
        open(self.speech_file, "w").close()
        socket = self.path("run", "speechd.sock")
        with open(self.path("speechd", "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF.format(socket=socket, logs=self.path("logs")))
        with open(self.path("speechd", "modules", "capture.conf"), "w") as f:
            f.write(CAPTURE_CONF.format(speech=self.speech_file))

        self.env = dict(
            os.environ,
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_DATA_HOME=os.path.join(home, ".local/share"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_RUNTIME_DIR=self.path("run"),
            SPEECHD_ADDRESS="unix_socket:" + socket,
            GSETTINGS_BACKEND="memory",
            NO_AT_BRIDGE="1",  # Orca's own GTK needs no accessibility of its own
        )
        speechd = self._spawn(
            "speech-dispatcher",
            ["speech-dispatcher", "-s", "-t", "0", "-C", self.path("speechd")],
        )
        wait_until("speech-dispatcher's socket", lambda: os.path.exists(socket), START_SECONDS,
                   [(speechd, "speech-dispatcher")])

        prefs = self.path("home", ".local/share", "orca")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump(self._orca_settings(), f)
        self.speech_log = self.path("orca-speech.log")
        self.debug_log = self.path("orca-debug.log")
        orca = self._spawn(
            "orca",
            [sys.executable, os.path.join(HERE, "orca_headless.py"), prefs, self.speech_log,
             self.debug_log],
        )
        wait_until("Orca to start", self._ready, START_SECONDS, [(orca, "Orca")])

    def _orca_settings(self):
        general = dict(ORCA_SETTINGS)
        return {"general": general, "pronunciations": {}, "keybindings": {},
                "profiles": {"default": {"profile": ["Default", "default"]}}}

    def _ready(self):
        try:
            with open(self.debug_log) as f:
                return "ORCA: Starting registry" in f.read()
        except FileNotFoundError:
            return False

    def _spawn(self, name, argv):
        log = open(self.path("logs", name + ".out"), "w")
        process = subprocess.Popen(argv, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL)
        log.close()
        self.processes.append((process, name))
        return process

    def spoken(self):
        """Every utterance so far, one per entry."""
        with open(self.speech_file, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def end(self, keep=None):
        for process, _ in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        if keep:
            shutil.copytree(self.root, keep, dirs_exist_ok=True)
        shutil.rmtree(self.root, ignore_errors=True)
