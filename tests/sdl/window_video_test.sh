#!/usr/bin/env bash
# Who draws the window, on a private Xvfb display of 1920 x 1080 (where OpenGL is Mesa's, on
# the processor): by itself the window takes the processor's path and says so with --verbose;
# --video gpu still draws with the renderer. Both show, to the byte, what the processor's
# scaler makes (picture_check) for every scaler, in the default window of 960 x 720 and in
# full screen; full screen fills the display with and without a window manager (openbox, when
# installed), from --fullscreen and from Alt+Enter, and Alt+Enter comes back to the window.
#
#   window_video_test.sh TEXSPIN PICTURE_CHECK TEXTURE
#
# Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
picture_check=$2
texture=$3
seed=1

. "$(dirname "$0")/xvfb.sh"
start_window_test 1920x1080
wm_pid=
trap 'if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; fi; cleanup' EXIT

# Ten frames a second keep the frame number small, so the checker finds it quickly.
demo_options=(--texture "$texture" --seed "$seed" --fps 10 --verbose)

# Waits until the window is WIDTHxHEIGHT, then checks that it shows the processor's picture
# of a frame for SCALER. A screenshot can catch the window while it is being drawn: a few
# tries.
expect_picture() {
    local size=$1 scaler=$2 what=$3 geometry=
    for _ in $(seq 300); do
        geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
        [ "$geometry" = "$size" ] && break
        # A window that is gone was replaced as the renderer started: the demo's other one.
        [ -n "$geometry" ] || window=$(find_window '^texspin$')
        sleep 0.1
    done
    [ "$geometry" = "$size" ] || fail "$what: the window is $geometry, not $size"
    for _ in 1 2 3 4 5; do
        sleep 0.4
        screenshot "$work/shot.ppm" || continue
        if "$picture_check" "$work/shot.ppm" "$texture" "$seed" 1000 "$scaler" \
            >"$work/check.out" 2>&1; then
            echo "$what: $(cat "$work/check.out")"
            return 0
        fi
    done
    fail "$what: $(cat "$work/check.out")"
}

expect_path() {
    grep -q "$1" "$work/texspin.err" ||
        fail "not drawn by $1: $(cat "$work/texspin.err")"
}

# By itself, the processor's path; asked for, the renderer's.
start_demo --scaler sharp
expect_path "the processor's scaler"
echo "auto: $(cat "$work/texspin.err")"
stop_demo

for video in cpu gpu; do
    path="the processor's scaler"
    [ "$video" = gpu ] && path="the graphics renderer"
    for scaler in sharp nearest integer; do
        start_demo --video "$video" --scaler "$scaler"
        expect_path "$path"
        expect_picture 960x720 "$scaler" "--video $video --scaler $scaler"
        stop_demo
        start_demo --video "$video" --scaler "$scaler" --fullscreen
        expect_picture 1920x1080 "$scaler" "--video $video --scaler $scaler --fullscreen"
        stop_demo
    done
done

# Alt+Enter there and back, without a window manager and with one.
toggle() {
    local video=$1 what=$2
    start_demo --video "$video"
    expect_picture 960x720 sharp "$what --video $video"
    xdotool key --window "$window" alt+Return
    expect_picture 1920x1080 sharp "$what --video $video, Alt+Enter"
    xdotool key --window "$window" alt+Return
    expect_picture 960x720 sharp "$what --video $video, Alt+Enter twice"
    stop_demo
}
toggle cpu "no window manager:"
toggle gpu "no window manager:"
if command -v openbox >/dev/null; then
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 1
    toggle cpu "openbox:"
    start_demo --video cpu --fullscreen
    expect_picture 1920x1080 sharp "openbox: --fullscreen"
    stop_demo
else
    echo "openbox is not installed: the window manager's part skipped"
fi

echo "PASS"
