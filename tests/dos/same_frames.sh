#!/bin/sh
# The shared core's frames as an i386 process with the DOS build's flags and as x86-64: the
# same numbers for 1000 frames of each seed.
#   same_frames.sh CORE_FRAMES_I386 CORE_FRAMES_NATIVE TEXTURE
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seed in 1 7 12345; do
    "$1" "$3" "$seed" 1000 >"$work/i386"
    "$2" "$3" "$seed" 1000 >"$work/native"
    [ "$(wc -l <"$work/native")" -eq 1001 ] || { echo "FAIL: seed $seed: not 1000 frames"; exit 1; }
    if ! cmp -s "$work/i386" "$work/native"; then
        echo "FAIL: seed $seed: the i386 process differs from x86-64:"
        diff "$work/i386" "$work/native" | head -n 10
        exit 1
    fi
    echo "seed $seed: 1000 frames, the same on i386 (x87) and x86-64"
done
