#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every suite under CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
"$top/scripts/build.sh" -DQUORVANE_BUILD_TESTS=ON
cd "${QUORVANE_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"
