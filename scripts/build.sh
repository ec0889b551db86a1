#!/usr/bin/env bash
# Configures and builds Quorvane into ./build (or $QUORVANE_BUILD_DIR), warnings as errors.
# Usage: build.sh [cmake options...]   ($QUORVANE_BUILD_TARGET builds one target only;
# $CMAKE_BUILD_PARALLEL_LEVEL caps the jobs, default: every core)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WARNINGS_AS_ERRORS=ON \
    "$@" >/dev/null
target=()
[ -n "${QUORVANE_BUILD_TARGET:-}" ] && target=(--target "$QUORVANE_BUILD_TARGET")
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${target[@]}"
