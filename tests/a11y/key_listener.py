"""A stand-in for a screen reader's two habits, which together upset the order of the keys a
program sees: it listens to every key press and release (so that the toolkit's bridge holds
each key until it has answered), and it asks where the focus is before it answers. It never
consumes a key. Prints "listening" once its listeners are registered; runs until killed."""

import time

import pyatspi

ANSWER_SECONDS = 0.02  # about what Orca takes to decide on a key
focus = [None]


def on_key(event):
    started = time.monotonic()
    try:
        for app in pyatspi.Registry.getDesktop(0):
            for window in app or ():
                if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                    window.name, window.getRole()
        if focus[0] is not None:
            focus[0].name, focus[0].getRole(), focus[0].getState()
    except Exception:  # an object that went away meanwhile
        pass
    time.sleep(max(0.0, ANSWER_SECONDS - (time.monotonic() - started)))
    return False


def on_focus(event):
    if event.type.startswith("focus") or event.detail1:
        focus[0] = event.source


pyatspi.Registry.registerKeystrokeListener(
    on_key, mask=pyatspi.allModifiers(),
    kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT), synchronous=True,
    preemptive=True)
pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused", "focus:")
print("listening", flush=True)
pyatspi.Registry.start()
