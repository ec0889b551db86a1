#!/usr/bin/env bash
# Builds Quorvane, then starts it on the current display; without a reachable display it runs
# the visual tour on a private one instead and says where the pictures are.
# Usage: run.sh [tour-output-dir]   (default: tour/ in the build directory)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh" build
# Running needs the program only. A new build directory gets no test suites (they need the
# test packages); one that has them keeps them, but only the program is built here.
configure=()
[ -f "$build/CMakeCache.txt" ] || configure+=(-DQUORVANE_BUILD_TESTS=OFF)
QUORVANE_BUILD_TARGET=quorvane "$top/scripts/build.sh" "${configure[@]}"

if [ -n "${DISPLAY:-}" ]; then
    # xdpyinfo comes with the tour's packages.
    command -v xdpyinfo >/dev/null || "$top/scripts/install-deps.sh" tour
    if xdpyinfo >/dev/null 2>&1; then
        exec "$build/quorvane"
    fi
    echo "run.sh: display $DISPLAY cannot be reached; taking the tour instead" >&2
fi

"$top/scripts/install-deps.sh" tour
out=${1:-$build/tour}
QUORVANE_BUILD_DIR=$build "$top/scripts/tour.sh" "$out"
echo "The tour's pictures are in $(cd "$out" && pwd)"
