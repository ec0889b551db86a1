"""Starts Orca for one test run only: its settings in the given folder, its speech logged as
text to a file, its debug log to another. Orca's own launcher is not used: it refuses to start
beside another Orca of the same user, and with --replace it kills all of them.

Usage: orca_headless.py SETTINGS_DIR SPEECH_LOG DEBUG_LOG
"""

import logging
import sys

from orca import debug, settings  # noqa: F401  (settings must load before orca.orca)


def main():
    prefs, speech_log, debug_log = sys.argv[1:4]
    # Another name than "orca": a user's `orca --replace` must not take this one down.
    sys.argv[0] = "orca-test"

    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(debug_log, "w", buffering=1)

    speech = logging.FileHandler(speech_log, mode="w")
    speech.setFormatter(logging.Formatter("%(message)s"))
    logging.getLogger("speech").addHandler(speech)

    from orca import orca

    manager = orca.getSettingsManager()
    manager.activate(prefs, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
