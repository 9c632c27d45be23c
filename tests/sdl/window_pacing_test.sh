#!/usr/bin/env bash
# The demo's speed in a real window, on a private Xvfb display (which refreshes about 62 times a
# second): two screenshots show frames of the loop for the seed whose numbers differ by the
# demo's rate times the time between them: 70 frames a second by default, and 100 with
# --fps 100, faster than the display. Each screenshot is bracketed by the clock read before and
# after it, so a slow or loaded machine only widens the brackets, never the verdict: the frames
# between the two may be no more than the rate allows over the outer span (first start to
# second end), and no fewer than 95 % of it over the inner span (first end to second start),
# less a refresh or two on each side for the frame on screen. The pacing itself, against a
# clock the test turns, is tests/pacing_test.cpp.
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
skip_without_xvfb

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_xvfb

# Takes a screenshot of the window and prints the frame number it shows and the clock in
# nanoseconds before and after the capture. A screenshot can catch the window while it
# is being updated: up to three tries. Run in a subshell: failures go to stderr.
frame_at() {
    local name=$1 before after
    for _ in 1 2 3; do
        before=$(date +%s%N)
        /usr/bin/import -window "$window" -depth 8 "ppm:$work/$name.ppm" 2>>"$work/import.log" ||
            continue
        after=$(date +%s%N)
        if "$screen_check" "$work/$name.ppm" "$texture" "$seed" 3000 >"$work/$name.out" 2>&1; then
            echo "$(sed -n 's/.*shows frame \([0-9]*\).*/\1/p' "$work/$name.out") $before $after"
            return 0
        fi
    done
    fail "$name: $(cat "$work/$name.out" "$work/import.log" 2>/dev/null)" >&2
}

# Runs the demo at RATE (passes per second, with the options that ask for it) and checks the
# frames two screenshots show. RATE 0: only that the frames go forward.
check_rate() {
    local rate=$1
    shift
    "$texspin" --texture "$texture" --seed "$seed" --scaler nearest "$@" \
        >"$work/texspin.out" 2>"$work/texspin.err" &
    texspin_pid=$!
    window=$(find_window '^texspin$')
    [ -n "$window" ] || fail "no window named texspin: $(cat "$work/texspin.err")"
    sleep 1
    local first second
    first=$(frame_at first) || exit 1
    sleep 3
    second=$(frame_at second) || exit 1
    kill "$texspin_pid"
    wait "$texspin_pid" 2>/dev/null
    texspin_pid=
    read -r frame1 before1 after1 <<<"$first"
    read -r frame2 before2 after2 <<<"$second"
    awk -v f1="$frame1" -v f2="$frame2" -v b1="$before1" -v a1="$after1" -v b2="$before2" \
        -v a2="$after2" -v rate="$rate" 'BEGIN {
        outer = (a2 - b1) / 1e9
        inner = (b2 - a1) / 1e9
        frames = f2 - f1
        if (rate == 0) {
            printf "frames %d and %d: %d frames in %.3f to %.3f s\n", f1, f2, frames, inner, outer
            exit frames > 0 ? 0 : 1
        }
        most = rate * outer + 3
        fewest = 0.95 * rate * inner - 3
        printf "frames %d and %d: %d frames in %.3f to %.3f s, expected %.0f to %.0f at %d a second\n",
               f1, f2, frames, inner, outer, fewest, most, rate
        exit (frames >= fewest && frames <= most) ? 0 : 1
    }' || fail "the demo does not run at $rate frames a second (0: its frames do not go forward)"
}

check_rate 70
# Under Xvfb the window is drawn by the processor's scaler by itself. The renderer's path is
# llvmpipe here, about 20 ms of processor time a frame (far more under the sanitizers): whether
# it keeps 70 a second is a question of the machine's speed, so it is only held to showing the
# loop's frames going forward.
check_rate 0 --video gpu
check_rate 100 --fps 100

echo "PASS"
