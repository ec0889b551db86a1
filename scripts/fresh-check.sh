#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12: makes a minbase chroot with debootstrap
# from this machine's configured apt source (kept as a tarball between runs), copies a clean
# clone of the committed tree in, runs the run command with no display (the tour must leave its
# pictures), then the test command, then the source package as an archive builder makes it:
# `dpkg-buildpackage -us -uc` (its suites included) and lintian, as a user of its own with
# HOME=/nonexistent and no XDG_RUNTIME_DIR, as sbuild runs it (scripts/source-package.sh); and
# says which step failed. Needs root.
# Usage: fresh-check.sh [--refresh]   (--refresh makes the chroot tarball anew)
# The tarball lives in $QUORVANE_FRESH_CACHE (default ~/.cache/quorvane-fresh); the chroot is
# made under $TMPDIR (default /var/tmp) and removed afterwards, its logs are kept and named.
# $CMAKE_BUILD_PARALLEL_LEVEL and $CTEST_PARALLEL_LEVEL are passed on into the chroot.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm
cache=${QUORVANE_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane-fresh}
tarball=$cache/$suite-minbase.tar.gz

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-check.sh: needs root (debootstrap, chroot, mounts)" >&2
    exit 2
fi
[ "${1:-}" = --refresh ] && rm -f "$tarball"
command -v debootstrap >/dev/null || "$top/scripts/install-deps.sh" fresh

# The Debian mirror this machine's apt is configured with.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(IDENTIFIER)' 2>/dev/null |
    awk -v s="$suite" '$2 == s && $3 == "Packages" { print $1; exit }')
mirror=${mirror:-http://deb.debian.org/debian/}

step() { echo "fresh-check: $*" >&2; }
started=$SECONDS
work=$(mktemp -d "${TMPDIR:-/var/tmp}/quorvane-fresh.XXXXXX")
root=$work/root
logs=$work/logs
mkdir -p "$root" "$logs"
keep_logs=0
cleanup() {
    rm -rf "$root"
    [ "$keep_logs" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

if [ ! -f "$tarball" ]; then
    step "debootstrap --variant=minbase $suite from $mirror"
    mkdir -p "$cache"
    if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1; then
        keep_logs=1
        step "FAILED: debootstrap (see $logs/debootstrap.log)"
        exit 1
    fi
    tar -C "$root" --numeric-owner -czf "$tarball.part" . && mv "$tarball.part" "$tarball"
else
    step "chroot from $tarball"
    tar -C "$root" --numeric-owner -xzf "$tarball"
fi

step "clean clone of $(git -C "$top" rev-parse --short HEAD) into the chroot"
[ -z "$(git -C "$top" status --porcelain)" ] ||
    step "note: uncommitted changes in $top are not part of the check"
git clone -q --no-hardlinks "$top" "$root/src/quorvane"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Services that packages would start have no init to talk to in a chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# Runs one command in the chroot in private mount and process namespaces: its mounts and every
# process it leaves behind (X servers, buses) go when it ends.
in_chroot() {
    local name=$1 command=$2
    step "$name: $command"
    local begun=$SECONDS
    if unshare --mount --pid --fork --propagation private bash -c '
            root=$1; shift
            mount -t proc proc "$root/proc"
            mount -t sysfs sys "$root/sys"
            mount --rbind /dev "$root/dev"
            mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
            exec chroot "$root" "$@"' _ "$root" \
        env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            LANG=C.UTF-8 TERM=dumb \
            ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
            ${CTEST_PARALLEL_LEVEL:+CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL} \
            bash -c "cd /src/quorvane && $command" </dev/null >"$logs/$name.log" 2>&1; then
        step "$name passed in $((SECONDS - begun)) s"
        return 0
    fi
    keep_logs=1
    tail -n 30 "$logs/$name.log" >&2
    step "FAILED: $name ($command); log: $logs/$name.log"
    return 1
}

in_chroot run "bash scripts/run.sh" || exit 1
pictures=$(find "$root/src/quorvane/build/tour" -name '*.png' 2>/dev/null | wc -l)
if [ "$pictures" -eq 0 ]; then
    keep_logs=1
    step "FAILED: run: the tour left no pictures in build/tour; log: $logs/run.log"
    exit 1
fi
step "run: the tour left $pictures pictures"
in_chroot test "bash scripts/test.sh" || exit 1
# The archive's builders run as a user without a home; the build dependencies come from root.
in_chroot source "bash scripts/install-deps.sh source &&
    useradd --system --no-create-home --home-dir /nonexistent quorvane-builder &&
    chown -R quorvane-builder /src/quorvane &&
    runuser -u quorvane-builder -- env -u XDG_RUNTIME_DIR HOME=/nonexistent bash scripts/source-package.sh" ||
    exit 1
step "both commands and the source package passed on a fresh $suite in $((SECONDS - started)) s"
