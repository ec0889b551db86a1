#!/usr/bin/env bash
# Runs Quorvane on a private X display (Xvfb with openbox), walks through its windows and saves
# numbered screenshots. Usage: tour.sh [output-dir]   (default: tour/ in the build directory)
# The program is taken from $QUORVANE_BUILD_DIR (default ./build); it needs the tour packages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_BUILD_DIR:-$top/build}
out=${1:-$build/tour}
binary=$build/quorvane
if [ ! -x "$binary" ]; then
    echo "tour.sh: no program at $binary; build it first (scripts/build.sh)" >&2
    exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-tour.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# Nothing of the user's profile: neither the program's settings nor openbox's.
XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime \
    bash "$top/tests/with-xvfb.sh" --wm --screen 1024x768x24 -- \
    python3 "$top/scripts/tour.py" "$binary" "$out" "$work"
