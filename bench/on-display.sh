#!/usr/bin/env bash
# Runs a command on a private Xvfb display, optionally with openbox managing it, and stops
# both afterwards. Usage: on-display.sh [--wm] -- command [args...]
set -u
wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "usage: on-display.sh [--wm] -- command [args...]" >&2; exit 125; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-display.XXXXXX") || exit 125
xvfb=
wmpid=
cleanup() {
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number once it accepts clients. It does not
# reset when its last client leaves: without openbox, a run started right after the one before
# ended would meet a server starting over.
mkfifo "$tmp/ready"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1600x1200x24 3>"$tmp/ready" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 15 number <"$tmp/ready" || { echo "on-display.sh: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 125; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY SESSION_MANAGER

if [ "$wm" = 1 ]; then
    openbox --sm-disable >"$tmp/wm.log" 2>&1 </dev/null &
    wmpid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        { echo "on-display.sh: openbox did not start" >&2; cat "$tmp/wm.log" >&2; exit 125; }
fi
# A session bus of its own, as a desktop session has, so that nothing autolaunches one that
# would outlive the display.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    dbus-run-session -- "$@"
else
    "$@"
fi
