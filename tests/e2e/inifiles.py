"""The files the program leaves behind, read as plain text: its settings file and the desktop
store of the full-window dragging setting."""

import os
import re

_SECTION = re.compile(r"^\[([^\]]*)\]$")
_ENTRY = re.compile(r"^([^=\[;][^=]*)=(.*)$")


def read_ini(path):
    """[(section, [(key, value), ...]), ...] in file order. Fails on any line that is not a
    section header, a key=value entry or blank."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    sections = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        if m := _SECTION.match(line):
            sections.append((m.group(1), []))
        elif (m := _ENTRY.match(line)) and sections:
            sections[-1][1].append((m.group(1), m.group(2)))
        else:
            raise ValueError(f"{path}:{number}: not a section, an entry or blank: {line!r}")
    return sections


def ini_value(path, section, key):
    try:
        sections = read_ini(path)
    except (FileNotFoundError, ValueError):
        return None
    for name, entries in sections:
        if name == section:
            for k, v in entries:
                if k == key:
                    return v
    return None


def settings_path(config_home):
    return os.path.join(config_home, "quorvane", "Quorvane.INI")


def drag_setting(config_home):
    """The desktop's full-window dragging as the program stores it; a missing key reads as on."""
    value = ini_value(os.path.join(config_home, "quorvane", "Desktop.INI"), "Desktop",
                      "DragFullWindows")
    return "1" if value is None else value
