#!/usr/bin/env bash
# Runs a command on a private Wayland session: weston with XWayland, in a private
# XDG_RUNTIME_DIR, and stops it again. The command gets WAYLAND_DISPLAY and XDG_SESSION_TYPE of
# the session, DISPLAY of its XWayland server, and no QT_QPA_PLATFORM.
# Usage: with-weston.sh [--backend headless|x11] [--] command [args...]
# The headless backend has no input devices. The x11 backend shows weston in a window on the
# current $DISPLAY (an Xvfb, say), whose keyboard becomes the session's: the command finds that
# display in $QUORVANE_OUTER_DISPLAY.
# Exits with the command's status, or 125 when weston or XWayland did not start.
set -u

backend=headless
while [ $# -gt 0 ]; do
    case "$1" in
        --backend) backend=${2:-}; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
case "$backend" in
    headless | x11) ;;
    *) echo "with-weston.sh: unknown backend '$backend'" >&2; exit 125 ;;
esac
[ $# -gt 0 ] || { echo "usage: with-weston.sh [--backend headless|x11] [--] command..." >&2; exit 125; }

# shellcheck source=tests/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../session.sh"
weston_pid=
session_start with-weston weston_pid
mkdir -m 700 "$tmp/runtime"

options=(--backend="$backend-backend.so" --xwayland --socket=wayland-quorvane --idle-time=0
         --width=1024 --height=768)
[ "$backend" = x11 ] && options+=(--use-pixman)
XDG_RUNTIME_DIR=$tmp/runtime weston "${options[@]}" >"$tmp/weston.log" 2>&1 </dev/null &
weston_pid=$!
# weston names XWayland's display once it listens for X clients (it starts the server itself
# when the first one connects).
display=
for _ in $(seq 200); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/weston.log")
    [ -n "$display" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$display" ] || [ ! -S "$tmp/runtime/wayland-quorvane" ]; then
    echo "with-weston.sh: weston with XWayland did not start" >&2
    cat "$tmp/weston.log" >&2
    exit 125
fi

[ "$backend" = x11 ] && export QUORVANE_OUTER_DISPLAY=$DISPLAY
export DISPLAY=$display WAYLAND_DISPLAY=wayland-quorvane XDG_SESSION_TYPE=wayland
export XDG_RUNTIME_DIR=$tmp/runtime
unset QT_QPA_PLATFORM
session_run "$@"
[ "$rc" -ne 0 ] && tail -n 20 "$tmp/weston.log" >&2
exit "$rc"
