# shellcheck shell=bash
# What tests/with-xvfb.sh and tests/wayland/with-weston.sh share, sourced by both: a temporary
# folder for the session, stopping the command and the servers whatever ends the script, and
# running the command so that a signal to the script reaches it.

# session_start NAME PID_VARIABLE...: makes $tmp and sets the traps. At the end the command and
# then the pids in the named variables (read then, in the order given) are stopped and $tmp goes.
# Exits with 125 when the folder cannot be made.
session_start() {
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 125
    shift
    session_pid_variables="cmd_pid $*"
    cmd_pid=
    trap session_stop EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# shellcheck disable=SC2317 # runs from the EXIT trap
session_stop() {
    local name pid
    for name in $session_pid_variables; do
        pid=${!name:-}
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$tmp"
}

# session_run COMMAND [ARGS...]: runs it and sets rc to its status. In the background so that a
# signal to the script can stop it; stdin is passed on explicitly because background jobs would
# get /dev/null.
session_run() {
    "$@" <&0 &
    cmd_pid=$!
    wait "$cmd_pid"
    # shellcheck disable=SC2034 # read by the sourcing script
    rc=$?
    cmd_pid=
}
