#!/usr/bin/env bash
# Runs the program on the current X display (under a window manager) as a launcher with startup
# notification would, waits for its frame, which must carry its icon and have ended the startup
# notification, closes the frame as its close box would and expects a clean end: exit status 0
# and the frame's placement in the settings file. Usage: start_and_close.sh binary [args...]
set -u
binary=$1
shift

config=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-start.XXXXXX") || exit 1
pid=
xev_pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null && wait "$xev_pid" 2>/dev/null
    rm -rf "$config"
}
trap cleanup EXIT

# Startup-notification messages go to the root window as client messages.
xev -root -event property >"$config/xev.log" 2>&1 &
xev_pid=$!
mkdir -m 700 "$config/run"
XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$config/run QT_QPA_PLATFORM=xcb \
    DESKTOP_STARTUP_ID=quorvane-check_TIME0 "$binary" "$@" &
pid=$!

frame=
for _ in $(seq 300); do
    frame=$(xdotool search --name '^Orvella Demo APP$' 2>/dev/null | head -n1)
    [ -n "$frame" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$frame" ]; then
    echo "start_and_close: the frame did not show ($*)" >&2
    exit 1
fi

# The icon comes just after the frame's first paint.
for _ in $(seq 100); do
    xprop -id "$frame" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (' && break
    sleep 0.05
done
if ! xprop -id "$frame" _NET_WM_ICON | grep -q 'Icon ('; then
    echo "start_and_close: the frame has no window icon ($*)" >&2
    exit 1
fi
for _ in $(seq 100); do
    grep -q _NET_STARTUP_INFO "$config/xev.log" && break
    sleep 0.05
done
if ! grep -q _NET_STARTUP_INFO "$config/xev.log"; then
    echo "start_and_close: the startup notification was not ended ($*)" >&2
    exit 1
fi

wmctrl -i -c "$frame"
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
    echo "start_and_close: the program did not end after its frame was closed ($*)" >&2
    exit 1
fi
wait "$pid"
rc=$?
pid=
if [ "$rc" -ne 0 ]; then
    echo "start_and_close: exit status $rc ($*)" >&2
    exit 1
fi
if ! grep -qx '\[Main\]' "$config/quorvane/Quorvane.INI" 2>/dev/null; then
    echo "start_and_close: no [Main] placement saved ($*)" >&2
    exit 1
fi
exit 0
