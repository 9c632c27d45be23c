#!/usr/bin/env bash
# Remakes the pictures in docs/ from a built texspin: the first frame (also at 4:3), a strip of every
# twelfth frame of a seeded headless run, and two seconds of the same run as a GIF recording;
# and the page in Chromium as the page tests of `make test` took it (build-web/browser.png).
# Needs ImageMagick's montage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
texspin="$root/${1:-build}/texspin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first frame exactly (the install tests compare the program's to it), and as a VGA monitor
# shows it, 4:3, for the README: every pixel 5 across and 6 down, as the screenshot key saves it.
(cd "$root/assets" && "$texspin" --frame 0,0,0 --output "$root/docs/first-frame.png")
/usr/bin/convert "$root/docs/first-frame.png" -filter point -resize 1600x1200\! -type Palette \
    "PNG8:$root/docs/first-frame-4x3.png"
"$texspin" --headless --frames 85 --seed 7 --dump "$work" --texture "$root/assets/s_brivel.pcx"
frames=()
for i in 0 12 24 36 48 60 72 84; do frames+=("$work/$(printf 'frame-%05d.png' "$i")"); done
/usr/bin/montage "${frames[@]}" -tile 4x2 -geometry 160x100+2+2 -background '#202020' \
    "$root/docs/frames.png"
"$texspin" --headless --frames 140 --seed 7 --record "$root/docs/capture.gif" \
    --texture "$root/assets/s_brivel.pcx"
"$root/scripts/make-explore-pictures.sh" "${1:-build}"
if [ -f "$root/build-web/browser.png" ]; then
    cp "$root/build-web/browser.png" "$root/docs/browser.png"
else
    echo "no build-web/browser.png (the page tests make it): docs/browser.png left as it is" >&2
fi
