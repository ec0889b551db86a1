#!/usr/bin/env bash
# Builds Quorvane, then starts it on the current display; without a reachable display it runs
# the visual tour on a private one instead and says where the pictures are.
# Usage: run.sh [tour-output-dir]   (default ./tour)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" build
"$top/scripts/build.sh"
build=${QUORVANE_BUILD_DIR:-$top/build}

if [ -n "${DISPLAY:-}" ]; then
    # xdpyinfo comes with the test packages.
    command -v xdpyinfo >/dev/null || "$top/scripts/install-deps.sh" test
    if xdpyinfo >/dev/null 2>&1; then
        exec "$build/quorvane"
    fi
    echo "run.sh: display $DISPLAY cannot be reached; taking the tour instead" >&2
fi

"$top/scripts/install-deps.sh" test
out=${1:-tour}
"$top/scripts/tour.sh" "$out"
echo "The tour's pictures are in $(cd "$out" && pwd)"
