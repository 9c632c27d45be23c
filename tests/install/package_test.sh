#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: its fields, its contents, lintian, the
# program run from the unpacked package, and an install and removal with dpkg in a private
# root (the system's own package database is never touched).
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION APPSTREAM_ID ICONS(0|1)
set -euo pipefail

build=$1 source=$2 version=$3 appstream_id=$4 icons=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work/out"/*.deb)
[ ${#debs[@]} -eq 1 ] || { fail "cpack made ${#debs[@]} packages"; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "texspin_${version}_$arch.deb" ] || fail "package file named $(basename "$deb")"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = texspin ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ texspin.*\ \<[^@\ ]+@[^@\ ]+\>$ ]] ||
  fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for lib in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
  [[ ", $depends," == *", $lib ("* ]] || fail "Depends lacks $lib: $depends"
done
[ -n "$(field Description | sed -n 2p)" ] || fail "no extended description"

# The contents: everything under /usr, the program in /usr/games, nothing else.
expected=(usr/games/texspin usr/share/texspin/s_brivel.pcx usr/share/man/man6/texspin.6.gz
  usr/share/applications/texspin.desktop "usr/share/metainfo/$appstream_id.metainfo.xml"
  usr/share/doc/texspin/copyright usr/share/doc/texspin/changelog.gz)
if [ "$icons" = 1 ]; then
  for n in 16 22 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${n}x$n/apps/texspin.png"); done
fi
dpkg-deb -c "$deb" >"$work/contents"
files=$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents" | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$files" = "$want" ] || fail "contents differ: $(diff <(echo "$want") <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
awk '$2 != "root/root" { exit 1 }' "$work/contents" || fail "files not owned by root/root"
grep -q '^-rwxr-xr-x .* \./usr/games/texspin$' "$work/contents" || fail "the program is not mode 0755"
grep -v '^d' "$work/contents" | grep -v '\./usr/games/texspin$' | grep -qv '^-rw-r--r--' &&
  fail "data files not mode 0644"
grep '^d' "$work/contents" | grep -qv '^drwxr-xr-x' && fail "folders not mode 0755"

# lintian: no errors and no warnings (informational tags are listed in the log).
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -E '^[EW]:' "$work/lintian.log")"
grep -E '^[EWI]:' "$work/lintian.log" || true

# The package's desktop entry starts /usr/games/texspin by its full path.
desktop=$work/unpacked/usr/share/applications/texspin.desktop
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && [ ! -s "$work/desktop.log" ] ||
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
grep -qx 'Exec=/usr/games/texspin' "$desktop" || fail "the desktop entry does not start /usr/games/texspin"

# The unpacked package works from anywhere: the program finds its data under /usr/share.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && "$work/unpacked/usr/games/texspin" --frame 0,0,0 --output "$work/f.png") \
  2>"$work/err" || fail "the unpacked program exited with $?"
[ -s "$work/err" ] && fail "the unpacked program: $(cat "$work/err")"
cmp -s "$work/f.png" "$source/docs/first-frame.png" || fail "the unpacked program drew another frame"
file -b "$work/unpacked/usr/games/texspin" | grep -q ', stripped' || fail "the program is not stripped"

# Installed and removed with dpkg in a private root: nothing is left behind. Dependencies are
# the system's and are not in that root's database. The root is ours, so any user may do it
# (dpkg wants ldconfig and start-stop-daemon on the PATH, which a user's PATH lacks), and
# dpkg's log of the actions is kept there too, not in /var/log.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
private_dpkg() {
  PATH="$PATH:/usr/sbin:/sbin" dpkg --root="$root" --log="$work/dpkg-actions.log" \
    --force-not-root "$@"
}
private_dpkg --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg -i: $(cat "$work/dpkg.log")"
[ -x "$root/usr/games/texspin" ] || fail "dpkg -i installed no /usr/games/texspin"
private_dpkg -r texspin >>"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
left=$(cd "$root" && find . -mindepth 1 -not -path ./var -not -path ./var/lib -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left after removal: $left"
dpkg-query --admindir="$root/var/lib/dpkg" -W texspin >/dev/null 2>&1 &&
  fail "texspin still known to dpkg after removal"

[ "$failures" -eq 0 ] && echo "package test: all checks passed"
exit $((failures > 0))
