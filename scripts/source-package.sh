#!/usr/bin/env bash
# The source package as the archive builds it, from the committed tree: the upstream tarball
# (git archive of HEAD without debian/), unpacked beside debian/ in a new folder, then
# `dpkg-buildpackage -us -uc` there (built with debhelper, its suites run by dh_auto_test), then
# lintian on the .changes, which covers the .dsc and every .deb: no error and no warning may be
# left (the pedantic and informational tags are shown). Needs no root once the `source` group
# of install-deps.sh is installed. Writes into $QUORVANE_SOURCE_BUILD_DIR (default
# ./build-source) and prints the .changes file's path. QUORVANE_SOURCE_FRESH=1 gives every file of
# the unpacked tree the time of the build, as a fresh clone has it (the tarball carries the
# commit's); QUORVANE_SOURCE_LINTIAN=0 skips lintian.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${QUORVANE_SOURCE_BUILD_DIR:-$top/build-source}
if [ "$(id -u)" -eq 0 ]; then
    "$top/scripts/install-deps.sh" source
fi

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${version%-*}
tree=$out/quorvane-$upstream
rm -rf "$out"
mkdir -p "$out"
git -C "$top" archive --format=tar --prefix="quorvane-$upstream/" HEAD -- . ':(exclude)debian' |
    xz -6 -T1 >"$out/quorvane_$upstream.orig.tar.xz"
tar -xJf "$out/quorvane_$upstream.orig.tar.xz" -C "$out"
git -C "$top" archive --format=tar HEAD debian | tar -x -C "$tree"
[ "${QUORVANE_SOURCE_FRESH:-0}" = 1 ] && find "$tree" -exec touch {} +
[ -z "$(git -C "$top" status --porcelain)" ] ||
    echo "source-package.sh: note: uncommitted changes in $top are not part of the package" >&2

cd "$tree"
dpkg-checkbuilddeps
dpkg-buildpackage -us -uc -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
changes=$(ls "$out"/quorvane_"$version"_*.changes)
[ "${QUORVANE_SOURCE_LINTIAN:-1}" = 0 ] ||
    lintian --fail-on error,warning --pedantic --display-info "$changes"
echo "$changes"
