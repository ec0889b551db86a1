#!/usr/bin/env bash
# Runs a command on a private Xvfb display (optionally under a window manager: openbox, or
# icewm, which honours the Motif hints) and stops both again.
# Usage: with-xvfb.sh [--wm | --wm=openbox | --wm=icewm] [--screen WxHxD] [--] command [args...]
# The command sees the window manager's name in QUORVANE_TEST_WM and its pid in
# QUORVANE_TEST_WM_PID.
# Exits with the command's status, or 125 when the X server or window manager did not start.
set -u

usage() {
    echo "usage: $(basename "$0") [--wm[=openbox|=icewm]] [--screen WxHxD] [--] command [args...]" >&2
    exit 125
}

wm=
screen=1280x1024x24
while [ $# -gt 0 ]; do
    case "$1" in
        --wm) wm=openbox; shift ;;
        --wm=openbox|--wm=icewm) wm=${1#--wm=}; shift ;;
        --screen) [ $# -ge 2 ] || usage; screen=$2; shift 2 ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || usage

# shellcheck source=tests/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
xvfb_pid=
wm_pid=
session_start with-xvfb wm_pid xvfb_pid

# Takes the first free display from :$first on. Xvfb writes the display number to -displayfd
# once it accepts clients; if it dies first (display taken meanwhile) the read sees end of
# file and the next number is tried. A client must get an answer before the display is used.
# Sessions starting at once (a parallel ctest) take turns on a machine-wide lock while they
# choose and start their server, so two never race for one number; a lock file that cannot be
# opened only costs the turns, and a turn is waited for 30 s at most. The server must not
# inherit the lock: it would hold it for its whole life. The server does not reset when its
# last client leaves (-noreset): with no window manager holding a connection, a program started
# right after another has ended would meet a server starting over, and fail to connect.
first=90
start_lock=/tmp/.quorvane-xvfb-start.lock
start_xvfb() {
    local n got
    { [ -e "$start_lock" ] || (umask 0; : >>"$start_lock"); } 2>/dev/null &&
        { exec 8<"$start_lock"; } 2>/dev/null && flock -w 30 8
    start_xvfb_unlocked
    local rc=$?
    exec 8<&-
    return $rc
}
start_xvfb_unlocked() {
    local n got
    for n in $(seq "$first" 199); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        mkfifo "$tmp/ready" || return 1
        Xvfb ":$n" -nolisten tcp -noreset -screen 0 "$screen" -displayfd 3 \
            3>"$tmp/ready" 8<&- >"$tmp/xvfb.log" 2>&1 </dev/null &
        xvfb_pid=$!
        got=
        read -r -t 10 got <"$tmp/ready"
        rm -f "$tmp/ready"
        if [ "$got" = "$n" ] && DISPLAY=":$n" timeout 10 xprop -root >/dev/null 2>&1 &&
            kill -0 "$xvfb_pid" 2>/dev/null; then
            export DISPLAY=":$n"
            return 0
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    return 1
}

# The window manager sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the
# screen. It must not join a session the command is meant to talk to, nor read the user's
# configuration: icewm gets its own, without a task bar (which would shrink the work area).
start_wm() {
    local _
    case "$wm" in
        openbox)
            env -u SESSION_MANAGER openbox --sm-disable >"$tmp/wm.log" 2>&1 </dev/null &
            ;;
        icewm)
            mkdir -p "$tmp/icewm"
            printf 'ShowTaskBar=0\n' >"$tmp/icewm/preferences"
            env -u SESSION_MANAGER ICEWM_PRIVCFG="$tmp/icewm" icewm >"$tmp/wm.log" 2>&1 </dev/null &
            ;;
    esac
    wm_pid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.05
    done
    return 1
}

# With many sessions starting side by side, a window manager was seen (rarely) to find no
# display on a server that had just answered: that session is set up again on another
# number, a few times at most, and what went wrong is told each time.
for attempt in 1 2 3; do
    if ! start_xvfb; then
        echo "with-xvfb.sh: could not start Xvfb" >&2
        [ -s "$tmp/xvfb.log" ] && cat "$tmp/xvfb.log" >&2
        exit 125
    fi
    { [ -z "$wm" ] || start_wm; } && break
    state=gone
    kill -0 "$xvfb_pid" 2>/dev/null && state=running
    echo "with-xvfb.sh: $wm did not start on $DISPLAY (its Xvfb $state)" >&2
    cat "$tmp/wm.log" >&2
    [ -s "$tmp/xvfb.log" ] && cat "$tmp/xvfb.log" >&2
    [ "$attempt" -eq 3 ] && exit 125
    for pid in "$wm_pid" "$xvfb_pid"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    wm_pid= xvfb_pid=
    first=$((${DISPLAY#:} + 1))
done

QUORVANE_TEST_WM=$wm QUORVANE_TEST_WM_PID=$wm_pid session_run "$@"
exit "$rc"
