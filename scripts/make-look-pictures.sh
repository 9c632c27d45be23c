#!/usr/bin/env bash
# Remakes the pictures of the looks in docs/ from a built make_look_pictures: one frame in the
# sharp look beside the CRT look at 1920 x 1080 and at 3840 x 2160, each as a crop at 1:1
# (docs/look-1080p.png, docs/look-4k.png) and the whole picture made smaller
# (docs/look-1080p-whole.png). Needs ImageMagick's montage.
#
#   make-look-pictures.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
draw="$root/${1:-build}/make_look_pictures"
texture="$root/assets/s_brivel.pcx"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
spin=(30 40 20)

# look WIDTH HEIGHT NAME [CROP...]: the frame in both looks, cropped when a crop is given.
both() {
    local width=$1 height=$2 name=$3
    shift 3
    for look in sharp crt; do
        "$draw" "$texture" "$look" "$width" "$height" "${spin[@]}" "$work/$name-$look.png" "$@"
    done
}

# The crops: 480 x 360 device pixels of the letter's corner, shown pixel for pixel.
both 1920 1080 1080p 1010 330 480 360
both 3840 2160 4k 2020 660 480 360
for name in 1080p 4k; do
    /usr/bin/montage "$work/$name-sharp.png" "$work/$name-crt.png" -tile 2x1 -geometry +4+4 \
        -background '#202020' "$root/docs/look-$name.png"
done
# The whole 1080p picture, a third of its size (lines this fine cannot be shown smaller).
both 1920 1080 whole
/usr/bin/montage "$work/whole-sharp.png" "$work/whole-crt.png" -filter box -resize 640x360 \
    -tile 2x1 -geometry +4+4 -background "#202020" -depth 8 "$root/docs/look-1080p-whole.png"
