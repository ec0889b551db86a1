#!/usr/bin/env bash
# Builds the Windows program from these sources and tests it under Wine.
#   1. installs the mingw-w64, Wine and test packages (install-deps.sh windows);
#   2. cross-builds Debian's qtbase once into a cache outside the clone (windows-qt.sh);
#   3. cross-builds quorvane.exe with the project's CMake and its mingw toolchain file;
#   4. lays out build-windows/Quorvane/ (the program, its DLLs and Qt plugins) and
#      build-windows/quorvane-windows-x86_64.zip;
#   5. runs the Wine tests (CTest label "windows") unless --no-test is given.
# Environment: QUORVANE_WINDOWS_BUILD_DIR (default ./build-windows), QUORVANE_CACHE_DIR (the
# Qt cache, default ~/.cache/quorvane), QUORVANE_JOBS (default: the number of cores).
# Exits 75 when Qt is not cached and Debian's source archive cannot be reached.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
run_tests=1
for arg in "$@"; do
    case "$arg" in
        --no-test) run_tests=0 ;;
        *) echo "usage: windows-build.sh [--no-test]" >&2; exit 2 ;;
    esac
done
build=${QUORVANE_WINDOWS_BUILD_DIR:-$top/build-windows}
jobs=-j${QUORVANE_JOBS:-$(nproc)}
log() { echo "windows-build: $*" >&2; }
seconds() { date +%s; }

"$top/scripts/install-deps.sh" windows

t0=$(seconds)
qt=$("$top/scripts/windows-qt.sh" "$jobs") || exit $? # 75: Debian's source archive unreachable
t1=$(seconds)
log "Qt ready in $((t1 - t0)) s: $qt"

mkdir -p "$build"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
# Optimised as the Linux build is (-O2), warnings as errors as CI has them.
cmake -G Ninja -S "$top" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DQUORVANE_QT_PREFIX="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DQUORVANE_WARNINGS_AS_ERRORS=ON -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_WINE_PROBE=ON >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" "$jobs"
t2=$(seconds)
log "quorvane.exe built in $((t2 - t1)) s"

# The folder a user unpacks: the program, Print Setup's module beside it (loaded on first use),
# every DLL they load that is not the system's, and the Qt plugins the program needs (the
# Windows platform and the native style), found by following imports.
dist=$build/Quorvane
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles"
cp "$build/quorvane.exe" "$build/quorvane-print.dll" "$dist/"
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
search=("$qt/bin" "$gcc_dir" /usr/x86_64-w64-mingw32/lib)
pending=("$dist/quorvane.exe" "$dist/quorvane-print.dll" "$dist/platforms/qwindows.dll" "$dist/styles/qwindowsvistastyle.dll")
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
        [ -e "$dist/$dll" ] && continue
        for dir in "${search[@]}"; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$dist/"
                pending+=("$dist/$dll")
                break
            fi
        done # not found: one of Windows' own
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
x86_64-w64-mingw32-strip --strip-unneeded "$dist"/*.dll "$dist"/*/*.dll "$dist/quorvane.exe"
# Explorer and the taskbar show the executable's first icon group.
wrestool -l "$dist/quorvane.exe" | grep -q -- "--type=14 --name='IDI_ICON1'" ||
    { log "quorvane.exe carries no icon resource IDI_ICON1"; exit 1; }
zip_file=$build/quorvane-windows-x86_64.zip
rm -f "$zip_file"
(cd "$build" && zip -qr "$zip_file" Quorvane)
log "laid out $dist ($(du -sh "$dist" | cut -f1)) and $zip_file ($(du -h "$zip_file" | cut -f1))"

[ "$run_tests" = 1 ] || exit 0
tests=$build/wine-tests
cmake -S "$top/tests/wine" -B "$tests" -DQUORVANE_WINDOWS_DIR="$dist" \
    -DQUORVANE_WINE_PROBE="$build/quorvane-wine-probe.exe" \
    -DQUORVANE_WINE_PROFILE="$build/quorvane-wine-profile.exe" >/dev/null
cd "$tests"
ctest --output-on-failure -L windows
log "Wine tests done in $(($(seconds) - t2)) s"
