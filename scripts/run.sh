#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it on the current display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" build
"$top/scripts/build.sh"
exec "${QUORVANE_BUILD_DIR:-$top/build}/quorvane"
