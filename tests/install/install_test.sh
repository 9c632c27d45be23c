#!/usr/bin/env bash
# Installs texspin into a scratch prefix and uses it from elsewhere as a user would: the program
# finds its texture, draws the same frames as the build does, and the manual page, desktop entry
# and AppStream metadata pass their checkers.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR APPSTREAM_ID ICONS(0|1)
set -euo pipefail

build=$1 source=$2 appstream_id=$3 icons=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# What goes where.
expected=(bin/texspin share/texspin/s_brivel.pcx share/man/man6/texspin.6.gz
  share/applications/texspin.desktop "share/metainfo/$appstream_id.metainfo.xml"
  share/doc/texspin/copyright share/doc/texspin/changelog.gz)
if [ "$icons" = 1 ]; then
  for n in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${n}x$n/apps/texspin.png"); done
fi
for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || fail "not installed: $f"; done
[ -x "$prefix/bin/texspin" ] || fail "bin/texspin is not executable"
unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort |
  grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "installed but not expected: $unexpected"
if [ "$icons" = 1 ]; then
  for n in 16 22 24 32 48 64 128 256; do
    size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${n}x$n/apps/texspin.png")
    [ "$size" = "${n}x$n" ] || fail "icon ${n}x$n is $size"
  done
fi

# A texture unlike ours: every texel colour 1, which is white. Another PCX of the same layout.
python3 - "$work/white.pcx" <<'PY'
import sys
header = bytearray(128)
header[0:4] = bytes([10, 5, 1, 8])  # PCX, version 5, run-length encoded, 8 bits a pixel
header[8:12] = bytes([127, 0, 127, 0])  # xmax, ymax: 128 x 128
header[65:68] = bytes([1, 128, 0])  # one plane of 128 bytes a row
header = bytes(header)
lines = bytes([0xFF, 1, 0xFF, 1, 0xC2, 1]) * 128  # 63 + 63 + 2 texels per line
palette = bytes(3) + bytes([255, 255, 255]) + bytes(3 * 254)
open(sys.argv[1], "wb").write(header + lines + bytes([12]) + palette)
PY

# Reference pictures from the build's own program, told which texture to take.
ref() { "$build/texspin" --frame 0,0,0 --texture "$1" --output "$2" 2>/dev/null; }
ref "$source/assets/s_brivel.pcx" "$work/ours.png"
ref "$work/white.pcx" "$work/white.png"
ref "$work/none.pcx" "$work/blank.png"
cmp -s "$work/ours.png" "$work/white.png" && fail "the two textures draw the same frame"
cmp -s "$work/ours.png" "$source/docs/first-frame.png" || fail "the build's frame 0,0,0 is not docs/first-frame.png"

# frame NAME PICTURE WARNING PROGRAM DIR [options]: in folder DIR, PROGRAM draws frame 0,0,0;
# it must end with status 0, draw PICTURE and print WARNING on stderr (or nothing when empty).
frame() {
  local name=$1 picture=$2 warning=$3 program=$4 dir=$5 status=0
  shift 5
  (cd "$dir" && "$program" --frame 0,0,0 --output "$work/out.png" "$@") 2>"$work/err" || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  cmp -s "$work/out.png" "$picture" || fail "$name: not the expected picture"
  [ "$(cat "$work/err")" = "$warning" ] || fail "$name: stderr '$(cat "$work/err")', not '$warning'"
  rm -f "$work/out.png"
}

mkdir -p "$work/elsewhere" "$work/with-white"
cp "$work/white.pcx" "$work/with-white/s_brivel.pcx"

# The installed texture, from a folder that holds none; the current folder's s_brivel.pcx
# before the installed one; --texture before both.
frame "installed copy" "$work/ours.png" "" "$prefix/bin/texspin" "$work/elsewhere"
frame "current folder first" "$work/white.png" "" "$prefix/bin/texspin" "$work/with-white"
frame "--texture first" "$work/ours.png" "" "$prefix/bin/texspin" "$work/with-white" \
  --texture "$source/assets/s_brivel.pcx"

# The frame loop takes the same texture: frame 0 of a dump is the picture drawn above.
(cd "$work/elsewhere" && "$prefix/bin/texspin" --headless --frames 10 --dump "$work/dump" \
  >"$work/headless.out" 2>"$work/headless.err") || fail "--headless exited with $?"
[ -s "$work/headless.err" ] && fail "--headless: unexpected stderr: $(cat "$work/headless.err")"
[ -f "$work/dump/frame-00009.png" ] || fail "--headless --dump wrote no frame 9"
cmp -s "$work/dump/frame-00000.png" "$work/ours.png" || fail "--headless frame 0 is not --frame 0,0,0"
(cd "$work/with-white" && "$prefix/bin/texspin" --headless --frames 1 --dump "$work/dump-white" \
  2>/dev/null) || fail "--headless in a folder with a texture exited with $?"
cmp -s "$work/dump-white/frame-00000.png" "$work/white.png" ||
  fail "--headless does not take the current folder's texture first"

# Moved elsewhere, or started through a link, the program still finds its own data.
mv "$prefix" "$work/moved"
prefix=$work/moved
mkdir -p "$work/links"
ln -s "$prefix/bin/texspin" "$work/links/texspin"
frame "moved prefix" "$work/ours.png" "" "$prefix/bin/texspin" "$work/elsewhere"
frame "through a link" "$work/ours.png" "" "$work/links/texspin" "$work/elsewhere"

# No texture anywhere: one warning naming every place tried, the square drawn without it.
rm "$prefix/share/texspin/s_brivel.pcx"
tried="tried 's_brivel.pcx' in $work/elsewhere (there is no such file),"
tried="$tried '$prefix/share/texspin/s_brivel.pcx' (there is no such file)"
frame "no texture" "$work/blank.png" \
  "texspin: warning: cannot load the texture; $tried; drawing without it, so the picture is black" \
  "$prefix/bin/texspin" "$work/elsewhere"
err=$( (cd "$work/elsewhere" && "$prefix/bin/texspin" --headless --frames 1) 2>&1) ||
  fail "--headless without a texture exited with $?"
[ "$err" = "texspin: warning: cannot load the texture; $tried; running without it, so the picture is black" ] ||
  fail "no texture, --headless: stderr '$err'"

# The checkers of freedesktop.org, AppStream and man-db.
desktop-file-validate "$prefix/share/applications/texspin.desktop" >"$work/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
[ -s "$work/desktop.log" ] && fail "desktop-file-validate: $(cat "$work/desktop.log")"
grep -qx 'Exec=texspin' "$prefix/share/applications/texspin.desktop" ||
  fail "the desktop entry does not start the program"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$appstream_id.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream.log")"
man_page=$prefix/share/man/man6/texspin.6.gz
MANWIDTH=80 man --warnings -l "$man_page" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man -l exited with $?"
[ -s "$work/man.err" ] && fail "man --warnings: $(cat "$work/man.err")"
grep -q '^TEXSPIN(6)' "$work/man.txt" || fail "the manual page has no TEXSPIN(6) heading"

# Every option of --help, long and short, is in the manual page and in the README's list of
# options (the block under "build/texspin [options]"), and every exit status is in the manual.
"$prefix/bin/texspin" --help >"$work/help.txt"
options=$(grep -o -- '--[a-z][a-z-]*' "$work/help.txt" | sort -u)
[ -n "$options" ] || fail "--help lists no options"
shorts=$(grep -oE '^ +-[a-zA-Z],' "$work/help.txt" | tr -d ' ,' | sort -u)
awk '/^build\/texspin \[options\]$/ { inside = 1; next } inside && /^```/ { exit } inside' \
  "$source/README.md" >"$work/readme-options.txt"
[ -s "$work/readme-options.txt" ] || fail "the README has no list of options"
for option in $options $shorts; do
  grep -qE -- "^ {7}(-[a-z], )?$option( |,|\$)" "$work/man.txt" || fail "the manual page does not describe $option"
  grep -qE -- "^  (-[a-z], )?$option( |,|\[|\$)" "$work/readme-options.txt" ||
    fail "the README's list of options does not describe $option"
done
for status in 0 1 2 '128\+N'; do
  grep -qE "^ {7}$status( |\$)" "$work/man.txt" || fail "the manual page does not list exit status $status"
done

[ "$failures" -eq 0 ] && echo "install test: all checks passed"
exit $((failures > 0))
