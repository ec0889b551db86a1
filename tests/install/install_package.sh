#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian package, then checks what a
# desktop and dpkg see: the files in their usual places, valid desktop entry and AppStream
# metadata, the package's control fields, a payload whose binary finds all its libraries and
# starts, also when given an argument it does not know.
# Usage: install_package.sh build-dir project-version with-xvfb.sh
set -u
build=$1
version=$2
with_xvfb=$3
here=$(cd "$(dirname "$0")" && pwd)
id=io.github.quorvane.Quorvane
files=(bin/quorvane
       "share/applications/$id.desktop"
       "share/metainfo/$id.metainfo.xml"
       "share/icons/hicolor/scalable/apps/$id.svg"
       share/doc/quorvane/copyright
       share/doc/quorvane/changelog.gz
       share/man/man1/quorvane.1.gz)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-install.XXXXXX") || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Files in place under a prefix, and valid.
check_tree() {
    local prefix=$1 f exec icon
    for f in "${files[@]}"; do
        [ -f "$prefix/$f" ] || fail "$prefix/$f missing"
    done
    [ -x "$prefix/bin/quorvane" ] || fail "$prefix/bin/quorvane not executable"
    # Print Setup's module, in libexec/quorvane/ where the program looks for it, with every
    # library it needs.
    local modules
    modules=$(find "$prefix" -name 'quorvane-print.so')
    if [ "$modules" != "$prefix/libexec/quorvane/quorvane-print.so" ]; then
        fail "expected one print module in $prefix/libexec/quorvane/, found: $modules"
    elif ! ldd "$modules" >"$tmp/ldd-module.log" 2>&1 || grep -q 'not found' "$tmp/ldd-module.log"; then
        fail "the print module's libraries: $(cat "$tmp/ldd-module.log")"
    fi
    local desktop=$prefix/share/applications/$id.desktop
    local out
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    grep -Eq '(error|warning):' <<<"$out" && fail "desktop-file-validate: $out"
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$tmp/as.log")"
    # The tree check also matches the metadata's launchable against the desktop entry.
    appstreamcli validate-tree --no-net "$prefix" >"$tmp/as.log" 2>&1 ||
        fail "appstreamcli validate-tree: $(cat "$tmp/as.log")"
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$prefix/bin/$exec" ] || fail "Exec=$exec is not the installed binary"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon not installed"
    # The changelog, the metadata's newest release and the manual page all name this version.
    local logged released
    logged=$(zcat "$prefix/share/doc/quorvane/changelog.gz" | dpkg-parsechangelog -l - -S Version)
    [ "$logged" = "$version" ] || fail "changelog's newest version $logged, project $version"
    released=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/$id.metainfo.xml" |
        head -n 1 | cut -d'"' -f2)
    [ "$released" = "$version" ] || fail "metainfo's newest release $released, project $version"
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/quorvane.1.gz" 2>&1 >"$tmp/man.txt")
    [ -z "$out" ] || fail "man page: $out"
    grep -q "Quorvane $version" "$tmp/man.txt" || fail "man page does not name version $version"
    grep -Fq "Quorvane.INI" "$tmp/man.txt" || fail "man page does not say where the settings live"
    local section
    for section in OPTIONS FILES KEYBOARD ENVIRONMENT SIGNALS "EXIT STATUS" BUGS "SEE ALSO"; do
        grep -qx "$section" "$tmp/man.txt" || fail "man page has no $section section"
    done
    grep -q 'Report bugs at.*https://' "$tmp/man.txt" || fail "man page does not say where to report bugs"
    # Where users look: the project's addresses, the input it supports, pictures of the tour.
    local meta=$prefix/share/metainfo/$id.metainfo.xml shot shots=0
    for tag in '<url type="homepage">https://' '<url type="bugtracker">https://' \
               '<control>keyboard</control>' '<control>pointing</control>'; do
        grep -Fq "$tag" "$meta" || fail "metainfo lacks $tag"
    done
    for shot in $(sed -n 's|.*<image>.*/docs/tour/\([^<]*\)</image>.*|\1|p' "$meta"); do
        shots=$((shots + 1))
        [ -f "$here/../../docs/tour/$shot" ] || fail "metainfo shows $shot, which docs/tour lacks"
    done
    [ "$shots" -gt 0 ] || fail "metainfo lists no screenshot"
}

echo "== cmake --install"
if cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1; then
    check_tree "$tmp/prefix"
else
    fail "cmake --install: $(cat "$tmp/install.log")"
fi

echo "== CMAKE_INSTALL_DOCDIR"
# A documentation directory given at configure time is where the documents go; configuring
# alone shows it.
if cmake -S "$here/../.." -B "$tmp/docdir" -DQUORVANE_BUILD_TESTS=OFF \
        -DCMAKE_INSTALL_DOCDIR=share/doc/elsewhere >"$tmp/docdir.log" 2>&1; then
    grep -q 'share/doc/elsewhere' "$tmp/docdir/packaging/cmake_install.cmake" ||
        fail "CMAKE_INSTALL_DOCDIR=share/doc/elsewhere not honoured"
else
    fail "cmake with CMAKE_INSTALL_DOCDIR: $(cat "$tmp/docdir.log")"
fi

echo "== cpack -G DEB"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
    fail "cpack: $(cat "$tmp/cpack.log")"
    exit 1
fi
debs=("$tmp"/pkg/quorvane_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one quorvane_*.deb, found: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), project $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
for f in Maintainer Section Description; do
    [ -n "$(field "$f")" ] || fail "no $f field"
done
# Package names only, one a line.
depends=$(field Depends | tr ',|' '\n' | awk '{print $1}')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6; do
    grep -Fqx "$lib" <<<"$depends" || fail "Depends lacks $lib: $(field Depends)"
done

echo "== payload"
dpkg-deb -x "$deb" "$tmp/root"
check_tree "$tmp/root/usr"
binary=$tmp/root/usr/bin/quorvane
if ! ldd "$binary" >"$tmp/ldd.log" 2>&1 || grep -q 'not found' "$tmp/ldd.log"; then
    fail "unresolved libraries: $(cat "$tmp/ldd.log")"
fi

echo "== packaged binary, offscreen"
mkdir -p "$tmp/config" && mkdir -m 700 "$tmp/run"
XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run QT_QPA_PLATFORM=offscreen "$binary" &
pid=$!
# It has no way out without a window system to close it from; it must just stay up.
sleep 1
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
else
    wait "$pid"
    fail "the packaged binary ended on its own offscreen (status $?)"
fi
pid=

echo "== packaged binary on X, started and closed"
for args in "" "--bogus-argument"; do
    # shellcheck disable=SC2086 # the empty case passes no argument
    "$with_xvfb" --wm "$here/start_and_close.sh" "$binary" $args || fail "start and close with '$args'"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
