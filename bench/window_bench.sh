#!/usr/bin/env bash
# Processor time of the whole program (all its threads: utime + stime from /proc) per shown
# frame in a window on a private Xvfb display of 1920 x 1080, side by side in one run: the
# processor's path against the graphics renderer's (Mesa's llvmpipe under Xvfb), each scaler
# and the CRT look, in the default window (960 x 720) and in full screen (1920 x 1080). Each
# run shows SECONDS x 70 frames after a second to settle. Then, with SCREEN_CHECK
# (tests/sdl/screen_check.cpp), the frames a second each path shows at 70 and at 100 asked
# for: the loop's frames in two screenshots SECONDS apart.
#
#   window_bench.sh TEXSPIN TEXTURE [SECONDS [SCREEN_CHECK]]
set -u

texspin=$1
texture=$2
seconds=${3:-4}
screen_check=${4:-}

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
    start_demo --texture "$texture" --seed 7 "$@"
    sleep 1
    local before after
    before=$(cpu_ticks "$texspin_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$texspin_pid")
    stop_demo
    awk -v t="$((after - before))" -v hz="$ticks" -v s="$seconds" \
        'BEGIN { printf "%.2f", t * 1000 / hz / (s * 70) }'
}

echo "Window: processor time per shown frame (ms), texspin --seed 7, Xvfb, $seconds s x 70 frames"
printf "  %-28s %9s %9s %9s\n" "" "cpu" "gpu" "gpu / cpu"
for size in 960x720 1920x1080; do
    extra=()
    [ "$size" = 1920x1080 ] && extra=(--fullscreen)
    for scaler in sharp nearest integer crt; do
        # crt: the CRT look, in the sharp scaler's place.
        options=(--scaler "$scaler")
        [ "$scaler" = crt ] && options=(--look crt)
        cpu=$(measure --video cpu "${options[@]}" "${extra[@]}")
        gpu=$(measure --video gpu "${options[@]}" "${extra[@]}")
        printf "  %-28s %9s %9s %8.1fx\n" "$size $scaler" "$cpu" "$gpu" \
            "$(awk -v a="$gpu" -v b="$cpu" 'BEGIN { print (b > 0 ? a / b : 0) }')"
    done
done


# The frames the loop shows a second in the window for the options given, from two screenshots
# SECONDS apart (each bracketed by the clock) that SCREEN_CHECK finds among the loop's frames.
rate() {
    start_demo --texture "$texture" --seed 7 --scaler nearest "$@"
    sleep 1
    local first second
    first=$(frame_at first "$screen_check" "$texture" 7) || exit 1
    sleep "$seconds"
    second=$(frame_at second "$screen_check" "$texture" 7) || exit 1
    stop_demo
    read -r frame1 before1 after1 <<<"$first"
    read -r frame2 before2 after2 <<<"$second"
    awk -v f="$((frame2 - frame1))" -v t="$(((before2 + after2 - before1 - after1) / 2))" \
        'BEGIN { printf "%.1f", f / (t / 1e9) }'
}

echo
if [ -z "$screen_check" ]; then
    echo "Window: no SCREEN_CHECK given, the frames shown a second are not measured"
    exit 0
fi
echo "Window: frames shown a second, texspin --seed 7 --scaler nearest, 960 x 720, $seconds s"
printf "  %-28s %9s %9s\n" "" "cpu" "gpu"
for fps in 70 100; do
    printf "  %-28s %9s %9s\n" "--fps $fps" "$(rate --video cpu --fps "$fps")" \
        "$(rate --video gpu --fps "$fps")"
done
