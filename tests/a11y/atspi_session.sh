#!/usr/bin/env bash
# Runs a command with a private accessibility bus: meant to run inside dbus-run-session on a
# private X display. Starts the AT-SPI bus launcher, waits until it owns its name on the
# session bus, runs the command and stops the launcher again (which takes its bus and the
# registry daemon with it). Usage: atspi_session.sh command [args...]
set -u

launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ]; then
    echo "atspi_session.sh: $launcher missing (package at-spi2-core)" >&2
    exit 1
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "atspi_session.sh: needs a session bus and a display" >&2
    exit 1
fi

"$launcher" --launch-immediately >/dev/null 2>&1 </dev/null &
launcher_pid=$!
cmd_pid=
stop() {
    local pid
    for pid in $cmd_pid $launcher_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Asking the bus daemon who owns the name does not start a second launcher by activation.
owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 200); do
    owned && break
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.05
done
if ! owned; then
    echo "atspi_session.sh: the accessibility bus did not start" >&2
    exit 1
fi

"$@" &
cmd_pid=$!
wait "$cmd_pid"
rc=$?
cmd_pid=
exit "$rc"
