#!/usr/bin/env bash
# The build a Debian packager makes: Release with Debian's build flags (dpkg-buildflags with
# hardening=+all, CPPFLAGS included), warnings as errors, from a new build directory
# ($QUORVANE_PACKAGE_BUILD_DIR, default ./build-package); then the .deb, which lintian and
# appstreamcli must pass without an error or a warning. Prints the package's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_PACKAGE_BUILD_DIR:-$top/build-package}
"$top/scripts/install-deps.sh" package

cd "$top" # dpkg-buildflags maps this directory out of the debugging information
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
for flags in CPPFLAGS CFLAGS CXXFLAGS LDFLAGS; do
    export "$flags=$(dpkg-buildflags --get "$flags")"
done
rm -rf "$build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
    -DQUORVANE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The flags from the environment must have reached the compiler, CPPFLAGS too.
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
    grep -q -- "$flag" "$build/compile_commands.json" || {
        echo "package.sh: $flag from dpkg-buildflags did not reach the compiler" >&2
        exit 1
    }
done

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvane_*.deb)
if ! out=$(lintian --fail-on error,warning "$deb" 2>&1); then
    echo "$out" >&2
    echo "package.sh: lintian found errors or warnings" >&2
    exit 1
fi
tree=$build/unpacked
dpkg-deb -x "$deb" "$tree"
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml
appstreamcli validate-tree --no-net "$tree"
desktop-file-validate "$tree"/usr/share/applications/*.desktop
echo "$deb"
