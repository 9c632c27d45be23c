#!/usr/bin/env bash
# Processor time of the whole program (all its threads: utime + stime from /proc) per shown
# frame in a window on a private Xvfb display of 1920 x 1080, side by side in one run: the
# processor's path against the graphics renderer's (Mesa's llvmpipe under Xvfb), each scaler,
# in the default window (960 x 720) and in full screen (1920 x 1080). Each run shows
# SECONDS x 70 frames after a second to settle.
#
#   window_bench.sh TEXSPIN TEXTURE [SECONDS]
set -u

texspin=$1
texture=$2
seconds=${3:-4}

. "$(dirname "$0")/../tests/sdl/xvfb.sh"
skip_without_xvfb
start_xvfb 1920x1080

ticks=$(getconf CLK_TCK)
# utime + stime of the process in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Prints ms of processor time per shown frame for the options given.
measure() {
    "$texspin" --texture "$texture" --seed 7 "$@" >/dev/null 2>"$work/texspin.err" &
    texspin_pid=$!
    timeout 5 xdotool search --sync --onlyvisible --name '^texspin$' >/dev/null 2>&1 ||
        fail "no window: $(cat "$work/texspin.err")"
    sleep 1
    local before after
    before=$(cpu_ticks "$texspin_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$texspin_pid")
    kill "$texspin_pid"
    wait "$texspin_pid" 2>/dev/null
    texspin_pid=
    awk -v t="$((after - before))" -v hz="$ticks" -v s="$seconds" \
        'BEGIN { printf "%.2f", t * 1000 / hz / (s * 70) }'
}

echo "Window: processor time per shown frame (ms), texspin --seed 7, Xvfb, $seconds s x 70 frames"
printf "  %-28s %9s %9s %9s\n" "" "cpu" "gpu" "gpu / cpu"
for size in 960x720 1920x1080; do
    extra=()
    [ "$size" = 1920x1080 ] && extra=(--fullscreen)
    for scaler in sharp nearest integer; do
        cpu=$(measure --video cpu --scaler "$scaler" "${extra[@]}")
        gpu=$(measure --video gpu --scaler "$scaler" "${extra[@]}")
        printf "  %-28s %9s %9s %8.1fx\n" "$size $scaler" "$cpu" "$gpu" \
            "$(awk -v a="$gpu" -v b="$cpu" 'BEGIN { print (b > 0 ? a / b : 0) }')"
    done
done
