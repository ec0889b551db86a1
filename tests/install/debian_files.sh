#!/usr/bin/env bash
# The source package's files agree with what the build makes from the project's own: debian/
# changelog and debian/copyright are CHANGELOG.md's and LICENSE's as the build renders them, the
# addresses are the project's, and Build-Depends holds every package the build and the suites
# need (install-deps.sh's build and test groups).
# Usage: debian_files.sh source-dir build-dir homepage
set -u
src=$1
build=$2
homepage=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for f in changelog:debian-changelog copyright:copyright; do
    committed=$src/debian/${f%%:*} made=$build/packaging/${f#*:}
    diff -u "$committed" "$made" >&2 ||
        fail "debian/${f%%:*} is not what the build makes; refresh it: cp $made $committed"
done

field() { sed -n "s/^$1: *//p" "$src/debian/control"; }
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage: $(field Homepage), project $homepage"
[ "$(field Vcs-Browser)" = "$homepage" ] || fail "Vcs-Browser: $(field Vcs-Browser)"
[ "$(field Vcs-Git)" = "$homepage.git" ] || fail "Vcs-Git: $(field Vcs-Git)"
grep -Fq "$homepage/tags" "$src/debian/watch" || fail "debian/watch does not look at $homepage/tags"
while read -r key url; do
    case "$url" in "$homepage"*) ;; *) fail "debian/upstream/metadata $key $url" ;; esac
done <"$src/debian/upstream/metadata"

# The packages, one a line, of Build-Depends (build profiles and versions dropped).
depends=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
               on && /^ / { print; next }
               { on = 0 }' "$src/debian/control" |
    tr ',' '\n' | sed 's/[<(].*//; s/^ *//; s/ *$//' | grep -v '^$')
# build-essential (make, g++, dpkg-dev) is there on every builder and is never named.
needed=$(bash -c 'eval "$(sed -n "/^build_pkgs=(/,/^want=()/p" "$1")"
                  printf "%s\n" "${build_pkgs[@]}" "${test_pkgs[@]}"' _ "$src/scripts/install-deps.sh" |
    grep -Evx 'make|g\+\+|gcc|dpkg-dev|libc6-dev' | sort -u)
[ -n "$needed" ] || fail "no packages read from install-deps.sh"
for p in $needed; do
    grep -Fqx "$p" <<<"$depends" || fail "Build-Depends lacks $p (install-deps.sh needs it)"
done

# And nothing beyond them, so the source group installs all that dpkg-checkbuilddeps asks for.
for p in $depends; do
    [ "$p" = debhelper-compat ] || grep -Fqx "$p" <<<"$needed" ||
        fail "Build-Depends has $p, which install-deps.sh's build and test groups lack"
done

[ "$failures" -eq 0 ] || exit 1
echo "debian/ agrees with the project"
