#!/usr/bin/env bash
# Cross-builds Debian's qtbase for x86_64-w64-mingw32 once and prints the prefix it lives in.
# The build is cached under $QUORVANE_CACHE_DIR (default ~/.cache/quorvane), keyed by the Qt
# source version, the configure flags, the toolchain file and the mingw gcc version; a cached
# prefix is reused while that key holds. Usage: windows-qt.sh [-jN]
# Exits 75 when Debian's source archive cannot be reached and no cached build exists.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-}
[ -n "$jobs" ] || jobs=-j$(nproc)
cache=${QUORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/quorvane}
toolchain=$top/cmake/mingw-w64-x86_64.cmake
log() { echo "windows-qt: $*" >&2; }

# The same source version as the host Qt: its moc, rcc and uic generate code for the target.
qt_source_version=$(dpkg-query -W -f='${source:Version}' libqt6core6)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
gcc_version="$(x86_64-w64-mingw32-g++-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"

flags=(
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    # Without FEATURE_opengl=OFF dynamic OpenGL stays on; the tablet header is not in Debian's
    # tarball; Direct2D 1.1 (not direct2d) keeps PrintSupport linking.
    -DINPUT_opengl=no
    -DFEATURE_opengl=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d1_1=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_testlib=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_vulkan=OFF
)
key=$( { echo "$qt_source_version"; printf '%s\n' "${flags[@]}"; echo "$gcc_version"
         cat "$toolchain"; } | sha256sum | cut -c1-16)
prefix=$cache/qt-mingw-$key
if [ -f "$prefix/.complete" ]; then
    log "using the cached Qt in $prefix"
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/qt-mingw.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# Debian's qtbase source, fetched through a deb-src twin of the machine's own Debian entries in a
# sources file and lists directory of our own, so the system's apt setup is left as it is.
fetch_source() {
    local apt=$cache/apt-src srcdir=$cache/src/qt6-base-$qt_source_version
    if [ -f "$srcdir/.complete" ]; then echo "$srcdir"; return; fi
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    rm -rf "$apt"
    mkdir -p "$apt/lists/partial" "$apt/download"
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk -v codename="$codename" '
                function flush() { if (deb && suite) printf "%s\n", stanza; stanza = ""; deb = 0; suite = 0 }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^Types:/ { if ($0 ~ /[ \t]deb([ \t]|$)/) deb = 1; stanza = stanza "Types: deb-src\n"; next }
                /^Suites:/ { for (i = 2; i <= NF; i++) if ($i ~ "^" codename) suite = 1 }
                /^Enabled:[ \t]*no/ { deb = 0 }
                { stanza = stanza $0 "\n" }
                END { flush() }' "$f"
        done
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            awk -v codename="$codename" '$1 == "deb" {
                    rest = $0; sub(/^deb[ \t]+/, "", rest); opts = ""
                    if (rest ~ /^\[/) { opts = substr(rest, 1, index(rest, "]")) " "; rest = substr(rest, index(rest, "]") + 1) }
                    split(rest, a, " ")
                    if (a[2] ~ "^" codename) print "deb-src " opts rest
                }' "$f"
        done
    } >"$apt/sources.list.tmp"
    # One-line entries and deb822 stanzas cannot share a file: split them.
    grep -E '^deb-src ' "$apt/sources.list.tmp" >"$apt/sources.list" || true
    grep -vE '^deb-src ' "$apt/sources.list.tmp" >"$apt/parts.sources" || true
    mkdir -p "$apt/parts"
    [ -s "$apt/parts.sources" ] && mv "$apt/parts.sources" "$apt/parts/debian-src.sources"
    if [ ! -s "$apt/sources.list" ] && [ ! -s "$apt/parts/debian-src.sources" ]; then
        log "no Debian $codename entry in the apt sources to fetch qtbase's source from"
        exit 3
    fi
    local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                -o "Dir::State::Lists=$apt/lists" -o "APT::Sandbox::User=root")
    log "fetching qtbase $qt_source_version source from Debian"
    if ! apt-get "${opts[@]}" -q update >&2 ||
        ! (cd "$apt/download" &&
            apt-get "${opts[@]}" -q source --download-only "qt6-base=$qt_source_version" >&2); then
        log "could not fetch qtbase $qt_source_version from Debian's source archive"
        exit 75
    fi
    rm -rf "$srcdir"
    mkdir -p "$(dirname "$srcdir")"
    dpkg-source --no-check -x "$apt/download"/qt6-base_*.dsc "$srcdir" >&2
    touch "$srcdir/.complete"
    rm -rf "$apt"
    echo "$srcdir"
}

srcdir=$(fetch_source) || exit $?
build=$cache/qt-mingw-build-$key
rm -rf "$build" "$prefix"
log "cross-building Qt $qt_source_version for Windows into $prefix ($jobs)"
start=$(date +%s)
cmake -G Ninja -S "$srcdir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${flags[@]}" >"$cache/qt-mingw-configure.log" 2>&1 ||
    { tail -40 "$cache/qt-mingw-configure.log" >&2; exit 1; }
cmake --build "$build" "$jobs" >"$cache/qt-mingw-build.log" 2>&1 ||
    { tail -40 "$cache/qt-mingw-build.log" >&2; exit 1; }
cmake --install "$build" >/dev/null
rm -rf "$build"
touch "$prefix/.complete"
# Builds under older keys are never used again.
for old in "$cache"/qt-mingw-*/ "$cache"/src/*/; do
    [ "${old%/}" = "$prefix" ] || [ "${old%/}" = "$srcdir" ] || rm -rf "$old"
done
log "Qt built in $(( $(date +%s) - start )) s"
echo "$prefix"
