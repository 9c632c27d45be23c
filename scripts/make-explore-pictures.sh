#!/usr/bin/env bash
# Remakes the explore mode's pictures in docs/ from a built texspin: the exact, affine and
# difference frames of one orientation side by side, and the same frame with its outline.
# Needs ImageMagick's montage.
#
#   make-explore-pictures.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
texspin="$root/${1:-build}/texspin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
angles=30,55,10

cd "$root/assets"
for mapping in exact affine difference; do
    "$texspin" --frame "$angles" --mapping "$mapping" --output "$work/$mapping.png"
done
"$texspin" --frame "$angles" --outline --output "$work/outline.png"
# Each frame doubled, pixel for pixel, and stretched to 4:3 as the window shows it.
/usr/bin/montage "$work/exact.png" "$work/affine.png" "$work/difference.png" -filter point \
    -resize 640x480\! -tile 3x1 -geometry +4+4 -background '#202020' "$root/docs/explore.png"
/usr/bin/convert "$work/outline.png" -filter point -resize 640x480\! "$root/docs/explore-outline.png"
