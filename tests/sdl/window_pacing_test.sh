#!/usr/bin/env bash
# The demo's pacing in a real window, on a private Xvfb display (which refreshes about 62 times
# a second): two screenshots show frames of the loop for the seed, and the loop's frames go
# forward between them, never faster than the demo's rate: 70 frames a second by default, 100
# with --fps 100, on the processor's path and the renderer's. Each screenshot is bracketed by
# the clock read before and after it, and the frames between the two may be no more than the
# rate allows over the outer span (first start to second end), plus a refresh or two for the
# frame on screen. A slow or loaded machine only shows fewer frames, which is no fault here: how
# close the window comes to its rate is measured by make bench-window, and the pacing itself,
# against a clock the test turns, by tests/pacing_test.cpp.
#
#   window_pacing_test.sh TEXSPIN SCREEN_CHECK TEXTURE
#
# Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
screen_check=$2
texture=$3
seed=1

. "$(dirname "$0")/xvfb.sh"
start_window_test

# Runs the demo at RATE (passes per second, with the options that ask for it) and checks the
# frames two screenshots show: forward, and no more than RATE allows.
check_rate() {
    local rate=$1
    shift
    start_demo --texture "$texture" --seed "$seed" --scaler nearest "$@"
    sleep 1
    local first second
    first=$(frame_at first "$screen_check" "$texture" "$seed") || exit 1
    sleep 3
    second=$(frame_at second "$screen_check" "$texture" "$seed") || exit 1
    stop_demo
    read -r frame1 before1 after1 <<<"$first"
    read -r frame2 before2 after2 <<<"$second"
    awk -v f1="$frame1" -v f2="$frame2" -v b1="$before1" -v a1="$after1" -v b2="$before2" \
        -v a2="$after2" -v rate="$rate" 'BEGIN {
        outer = (a2 - b1) / 1e9
        inner = (b2 - a1) / 1e9
        frames = f2 - f1
        most = rate * outer + 3
        printf "frames %d and %d: %d frames in %.3f to %.3f s, at most %.0f at %d a second\n",
               f1, f2, frames, inner, outer, most, rate
        exit (frames > 0 && frames <= most) ? 0 : 1
    }' || fail "the demo's frames do not go forward, or run faster than $rate a second"
}

check_rate 70
check_rate 70 --video gpu
check_rate 100 --fps 100

echo "PASS"
