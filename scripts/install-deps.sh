#!/usr/bin/env bash
# Installs the Debian 12 packages that Quorvane needs.
# Usage: install-deps.sh [build|tour|test|package|source|bench|fresh|windows]...   (default: build)
# build: the program; tour: the visual tour on a private display; test: every test suite;
# package: the release build, the Debian package and its checks; source: the source package
# built and tested by dpkg-buildpackage (its Build-Depends are the build and test groups), and
# lintian; bench: the benchmarks and perf;
# fresh: what scripts/fresh-check.sh needs; windows: the Windows program, cross-built with
# mingw-w64 on a Qt built from Debian's source (with build's host Qt tools), tested under Wine.
# As root it runs apt-get; otherwise it prints the command to run.
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
            libqt6svg6 qt6-translations-l10n fonts-dejavu-core fonts-liberation)
tour_pkgs=(xvfb xauth openbox xdotool wmctrl x11-utils imagemagick python3)
test_pkgs=("${tour_pkgs[@]}" libsm-dev libice-dev clang libclang-rt-14-dev desktop-file-utils
           appstream dbus dbus-x11 at-spi2-core python3-pyatspi dpkg-dev file x11-xkb-utils icewm
           man-db weston xwayland qt6-wayland xclip adwaita-qt6 orca
           speech-dispatcher speech-dispatcher-espeak-ng)
package_pkgs=(dpkg-dev lintian appstream desktop-file-utils)
source_pkgs=(build-essential debhelper dpkg-dev lintian git xz-utils)
fresh_pkgs=(debootstrap git)
bench_pkgs=(hyperfine time libbenchmark-dev libx11-dev libxdamage-dev python3 linux-perf)
windows_pkgs=("${tour_pkgs[@]}" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build
              dpkg-dev xz-utils zip wine wine64 xclip librsvg2-bin icoutils)

want=()
[ $# -eq 0 ] && set -- build
for group in "$@"; do
    case "$group" in
        build) want+=("${build_pkgs[@]}") ;;
        tour) want+=("${build_pkgs[@]}" "${tour_pkgs[@]}") ;;
        test) want+=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
        package) want+=("${build_pkgs[@]}" "${package_pkgs[@]}") ;;
        source) want+=("${build_pkgs[@]}" "${test_pkgs[@]}" "${source_pkgs[@]}") ;;
        fresh) want+=("${fresh_pkgs[@]}") ;;
        bench) want+=("${build_pkgs[@]}" "${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
        windows) want+=("${build_pkgs[@]}" "${windows_pkgs[@]}") ;;
        *) echo "install-deps.sh: unknown group '$group' (build, tour, test, package, source, bench, fresh, windows)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# De-duplicate while keeping the order.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Quorvane needs these packages; run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
