#!/usr/bin/env bash
# The SDL2 window for real, on a private Xvfb display: the window opens at 960 x 720 and shows
# the spinning square at 4:3, a key press ends the program with status 0 (waited for half a minute at most),
# SIGTERM closes the window and ends the program with the signal's status, and without a
# display the program says so and exits with 1.
#
#   sdl_window_test.sh TEXSPIN SCREEN_CHECK TEXTURE [CLOSE_WINDOW]
#
# With CLOSE_WINDOW (a program that sends WM_DELETE_WINDOW) closing the window is tested too.
# Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
screen_check=$2
texture=$3
close_window=${4:-}
seed=1

. "$(dirname "$0")/xvfb.sh"
skip_without_xvfb

# The windowing libraries keep allocations until exit; they are not ours to report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# No display: one line that suggests --headless, exit status 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
    timeout 5 "$texspin" --texture "$texture" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
[ "$status" -ne 124 ] || fail "without DISPLAY the demo found a display to run on"
[ "$status" -eq 1 ] || fail "without a display the exit status is $status, not 1"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] || fail "without a display: $(cat "$work/nodisplay.err")"
grep -q -- '--headless' "$work/nodisplay.err" || fail "no hint at --headless: $(cat "$work/nodisplay.err")"

# A private display from here on.
start_xvfb

demo_options=(--texture "$texture" --seed "$seed")

# Ten frames a second keep the frame number small, so the checker finds it quickly.
start_demo --fps 10 --scaler nearest

# The first presents may still be on their way (longer on a loaded machine): tries a moment apart.
matched=
for _ in $(seq 75); do
    sleep 0.4
    screenshot "$work/shot.ppm" || continue
    if "$screen_check" "$work/shot.ppm" "$texture" "$seed" 1000 >"$work/check.out" 2>&1; then
        matched=yes
        break
    fi
done
cat "$work/check.out"
[ -n "$matched" ] || fail "the window does not show the square"

# Bare modifiers are no keystroke, and Alt+Enter only toggles full screen.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key shift ctrl alt super alt+Return
sleep 0.3
kill -0 "$texspin_pid" 2>/dev/null || fail "a modifier or Alt+Enter ended the program"

# A key press ends the program with status 0.
xdotool key space
expect_exit "the key press" 0

# Closing the window counts as a keystroke: status 0.
if [ -n "$close_window" ]; then
    start_demo
    sleep 0.2
    "$close_window" "$window" || fail "cannot send the close request"
    expect_exit "closing the window" 0
fi

# A --scale too large for the 1280 x 1024 screen: the window is the largest whole multiple that
# fits it, 1280 x 960, and one line says so.
start_demo --scale 16
size=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
[ "$size" = "1280x960" ] || fail "--scale 16 opened a window of $size, not 1280x960"
[ "$(wc -l <"$work/texspin.err")" -eq 1 ] && grep -q "1280x960" "$work/texspin.err" ||
    fail "--scale 16: not one line about the fitted window: $(cat "$work/texspin.err")"
kill -TERM "$texspin_pid"
expect_exit "SIGTERM" 143

# SIGTERM ends it as a keystroke does: the window closes, then the status is the signal's.
start_demo
kill -TERM "$texspin_pid"
expect_exit "SIGTERM" 143
xdotool search --onlyvisible --name '^texspin$' >/dev/null 2>&1 && fail "the window outlived SIGTERM"

echo "PASS"
