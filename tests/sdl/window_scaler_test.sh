#!/usr/bin/env bash
# Each scaler in a real window of 1000 x 750 on a private Xvfb display (3.125 x 3.75 window
# pixels a frame pixel): the screenshot is one of the loop's frames, and scaler_check looks at
# how its pixels were scaled (see there).
#
#   window_scaler_test.sh TEXSPIN SCALER_CHECK TEXTURE
#
# Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
scaler_check=$2
texture=$3
seed=1

. "$(dirname "$0")/xvfb.sh"
start_window_test

for scaler in sharp nearest integer; do
    # Ten frames a second keep the frame number small, so the checker finds it quickly.
    start_demo --texture "$texture" --seed "$seed" --fps 10 --scaler "$scaler"
    xdotool windowsize "$window" 1000 750
    matched=
    for _ in 1 2 3 4; do
        sleep 0.4
        screenshot "$work/$scaler.ppm" || continue
        if "$scaler_check" "$work/$scaler.ppm" "$texture" "$seed" 1000 "$scaler" >"$work/check.out" 2>&1; then
            matched=yes
            break
        fi
    done
    echo "$scaler: $(cat "$work/check.out")"
    [ -n "$matched" ] || fail "--scaler $scaler"
    stop_demo
done

echo "PASS"
