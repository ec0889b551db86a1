#!/usr/bin/env bash
# Builds the source package twice (scripts/source-package.sh, suites skipped) as the
# reproducible-builds checks vary a build: in folders of different names and depths, the second
# a while later from files as freshly checked out, with another time zone, locale and umask;
# SOURCE_DATE_EPOCH is what dpkg-buildpackage takes from debian/changelog, never set here.
# Then every .deb must be the same, byte for byte. Prints the packages' checksums.
# Usage: reproducible-check.sh [work-dir]   (default: a new folder under /var/tmp, removed after)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-}
if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/var/tmp}/quorvane-repro.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
unset SOURCE_DATE_EPOCH
build() {
    local out=$1
    shift
    env "$@" DEB_BUILD_OPTIONS=nocheck QUORVANE_SOURCE_LINTIAN=0 QUORVANE_SOURCE_BUILD_DIR="$out" \
        bash "$top/scripts/source-package.sh" >"$out.log" 2>&1 || {
        tail -n 30 "$out.log" >&2
        echo "reproducible-check.sh: the build in $out failed (log: $out.log)" >&2
        exit 1
    }
}
mkdir -p "$work/b/a/second-build-with-a-longer-path"
build "$work/a" TZ=UTC LC_ALL=C.UTF-8
sleep 2
(umask 0002 && build "$work/b/a/second-build-with-a-longer-path/out" TZ=Asia/Tokyo LC_ALL=C \
    QUORVANE_SOURCE_FRESH=1)
status=0
for first in "$work"/a/*.deb; do
    second=$work/b/a/second-build-with-a-longer-path/out/$(basename "$first")
    if cmp -s "$first" "$second"; then
        sha256sum "$first" | sed "s|  .*/|  |"
    else
        status=1
        echo "reproducible-check.sh: $(basename "$first") differs between the builds" >&2
        for d in "$first" "$second"; do
            mkdir -p "$d.x" && dpkg-deb -R "$d" "$d.x"
        done
        diff -r "$first.x" "$second.x" >&2 || true
    fi
done
[ "$status" -eq 0 ] && echo "reproducible-check.sh: both builds gave the same packages"
exit "$status"
