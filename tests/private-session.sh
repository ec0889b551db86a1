#!/usr/bin/env bash
# Runs a suite as a package builder runs it, whoever starts it: a private home, XDG folders and
# runtime directory in a new temporary folder, and a private session bus,
# so that a suite neither reads nor writes the user's and needs no home of its own (sbuild runs
# the tests as a user with HOME=/nonexistent and no XDG_RUNTIME_DIR; a bus that cannot start
# costs every Qt program three seconds of D-Bus autolaunch). No display or session manager of
# the user's is seen either. The folder goes when the suite ends.
# Usage: private-session.sh [--config DIR] command [args...]   (DIR: the suite's XDG_CONFIG_HOME,
# under the build tree; default a private one)
set -u
config=
if [ "${1:-}" = --config ]; then
    config=$2
    shift 2
fi
# shellcheck source=tests/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
bus_pid=
session_start quorvane-suite bus_pid
mkdir -p "$tmp/home/.config" "$tmp/home/.cache" "$tmp/home/.local/share" "$tmp/home/.local/state"
mkdir -m 700 "$tmp/runtime"
export HOME=$tmp/home
export XDG_CONFIG_HOME=${config:-$HOME/.config}
export XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
export XDG_RUNTIME_DIR=$tmp/runtime
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER \
    XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP AT_SPI_BUS_ADDRESS
if ! command -v dbus-daemon >/dev/null; then
    echo "private-session.sh: dbus-daemon missing (package dbus)" >&2
    exit 125
fi
# The session bus, its socket in the private runtime directory.
dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --nofork \
    >/dev/null 2>"$tmp/bus.log" </dev/null &
bus_pid=$!
for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/bus" ] && break
    kill -0 "$bus_pid" 2>/dev/null || break
    sleep 0.01
done
if [ ! -S "$XDG_RUNTIME_DIR/bus" ]; then
    echo "private-session.sh: the session bus did not start" >&2
    cat "$tmp/bus.log" >&2
    exit 125
fi
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus

session_run "$@"
exit "$rc"
