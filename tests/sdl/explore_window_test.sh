#!/usr/bin/env bash
# Explore mode in the SDL2 window, on a private Xvfb display: Space holds one frame of the
# frame loop (two screenshots apart are the same), Right shows the loop's next frame and Left
# the one before again, a drag turns the square by whole degrees (one per frame pixel) and the
# wheel by 5 a notch, and the title tells it, keys other than Esc and Q do not end it, a screenshot holds the outline as
# --frame --outline draws it, and Esc ends it with status 0 and nothing on stderr.
#
#   explore_window_test.sh TEXSPIN SCREEN_CHECK TEXTURE
#
# Exit status 77 (skipped) when Xvfb or xdotool is not installed.
set -u

texspin=$1
screen_check=$2
texture=$3
seed=1

. "$(dirname "$0")/xvfb.sh"
command -v xdotool >/dev/null || { echo "xdotool is not installed: skipped"; exit 77; }
start_window_test

window_name='^texspin: pass'
start_demo --explore --texture "$texture" --seed "$seed" --fps 10 --scaler nearest \
    --capture-dir "$work/capture"
xdotool windowfocus --sync "$window" 2>/dev/null

title() { xdotool getwindowname "$window"; }

# Waits until the title matches the pattern (the frame with it is presented before it is
# told), then a moment for the picture to reach the screen.
wait_title() {
    for _ in $(seq 600); do
        title | grep -Eq -- "$1" && { sleep 0.3; return 0; }
        sleep 0.05
    done
    fail "the title never matched '$1': $(title)"
}

shot() {
    screenshot "$work/$1.ppm" || fail "no screenshot"
}

# The number of the loop's frame a screenshot shows (the square at any angle, edge-on too),
# into the variable named by $2.
frame_of() {
    "$screen_check" "$work/$1.ppm" "$texture" "$seed" 1000 any >"$work/check.out" 2>&1 ||
        fail "$1 shows no frame of the loop: $(cat "$work/check.out")"
    local number
    number=$(sed -n 's/.*shows frame \([0-9]*\).*/\1/p' "$work/check.out")
    [ -n "$number" ] || fail "$1: $(cat "$work/check.out")"
    printf -v "$2" '%s' "$number"
}

wait_title 'running'
sleep 0.3
xdotool key space
wait_title 'paused'
shot paused1
sleep 0.5
shot paused2
cmp -s "$work/paused1.ppm" "$work/paused2.ppm" || fail "the paused window changed"
frame_of paused1 k
title | grep -q "pass $k," || fail "the window shows frame $k, the title says: $(title)"

xdotool key Right
wait_title "pass $((k + 1)),"
shot next
frame_of next shown
[ "$shown" -eq $((k + 1)) ] || fail "Right shows frame $shown, not $((k + 1))"
xdotool key Left
wait_title "pass $k,"
shot back
cmp -s "$work/paused1.ppm" "$work/back.ppm" || fail "Left does not show frame $k again"

# Keys that ended the plain demo do nothing here.
xdotool key a Return
sleep 0.3
kill -0 "$texspin_pid" 2>/dev/null || fail "a key other than Esc ended explore mode"

# A drag of 60 window pixels to the right, a third of the 960 of the picture's width: 20
# frame pixels, 20 degrees about y.
read -r ax ay az < <(title | sed -n 's/.*angles \([0-9]*\) \([0-9]*\) \([0-9]*\),.*/\1 \2 \3/p')
[ -n "$az" ] || fail "no angles in the title: $(title)"
xdotool mousemove --window "$window" 480 360 mousedown 1
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 10 0; sleep 0.05; done
xdotool mouseup 1
turned="angles $ax $(((ay + 20) % 360)) $az,"
wait_title "$turned"
title | grep -q paused || fail "the drag did not leave it paused: $(title)"
shot turned
cmp -s "$work/paused1.ppm" "$work/turned.ppm" && fail "the drag did not turn the square"

# The wheel: a notch away from the user turns it 5 degrees about z, one back turns it back.
xdotool click 4
wait_title "angles $ax $(((ay + 20) % 360)) $(((az + 5) % 360)),"
xdotool click 5
wait_title "$turned"

# The outline over it, and a screenshot of what is shown: the --frame picture with --outline.
xdotool key o
wait_title "$turned .*, outline"
xdotool key ctrl+F5
wait_for "$work/capture/texspin0001-raw.png" || fail "Ctrl+F5 saved no screenshot"
sleep 0.2
(cd "$(dirname "$texture")" &&
    "$texspin" --frame "$ax,$(((ay + 20) % 360)),$az" --outline --texture "$texture" \
        --output "$work/outline.png") || fail "--frame --outline failed"
differing=$(compare -metric AE "$work/capture/texspin0001-raw.png" "$work/outline.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the screenshot is not the --outline frame: $differing pixels differ"

xdotool key Escape
expect_exit "Esc" 0
[ -s "$work/texspin.err" ] && fail "stderr: $(cat "$work/texspin.err")"
echo "PASS"
