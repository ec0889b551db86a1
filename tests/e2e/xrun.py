"""Waits with a bound, and the X tools that the desktop driver runs."""

import subprocess
import time

TIMEOUT = 10.0  # seconds for any one condition


class WaitTimeout(AssertionError):
    pass


def wait_for(what, probe, timeout=TIMEOUT, interval=0.05):
    """Returns probe()'s first truthy value; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def run(*args, timeout=TIMEOUT, check=True, text=True):
    try:
        done = subprocess.run(args, capture_output=True, text=text, timeout=timeout,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise WaitTimeout(f"{' '.join(args)} did not finish within {timeout:g} s") from None
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr!r}")
    return done.stdout
