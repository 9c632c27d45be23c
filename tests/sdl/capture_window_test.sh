#!/usr/bin/env bash
# The capture keys in the SDL2 window for real, on a private Xvfb display: Ctrl+F5 and Print
# Screen save a screenshot pair of a frame of the loop and the demo goes on; numbers continue
# above those already in the folder; Ctrl+F7 starts and stops a recording that decodes, and a
# recording still running when a key ends the demo is finished too; a folder that cannot be
# made costs one line and the demo goes on; --record in the window and a GIF by the hotkey
# survive SIGTERM.
#
#   capture_window_test.sh TEXSPIN TEXTURE PYTHON3 CHECK_SCREENSHOT VERSION
#
# Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
texture=$2
python=$3
check_screenshot=$4
version=$5
seed=1

. "$(dirname "$0")/xvfb.sh"
start_window_test

demo_options=(--texture "$texture" --seed "$seed" --fps 20)

still_running() {
    kill -0 "$texspin_pid" 2>/dev/null || fail "$1 ended the demo"
}

# Numbers go on above the highest in the folder, whatever the kind of file.
capture=$work/capture
mkdir "$capture"
touch "$capture/texspin0041.mkv" "$capture/texspin0009-raw.png" "$capture/texspin.png" \
    "$capture/other0100.png"

start_focused --capture-dir "$capture"
xdotool key ctrl+F5
wait_for "$capture/texspin0042-raw.png" || fail "Ctrl+F5 saved no texspin0042-raw.png: $(ls "$capture")"
still_running "Ctrl+F5"
xdotool key Print
wait_for "$capture/texspin0043-raw.png" || fail "Print Screen saved no texspin0043-raw.png: $(ls "$capture")"
still_running "Print Screen"
for n in 0042 0043; do
    "$python" "$check_screenshot" "$capture/texspin$n" "$texspin" "$texture" "$seed" "$version" ||
        fail "screenshot $n"
done

# Ctrl+F7 twice: a recording from the one to the other, told on stderr.
xdotool key ctrl+F7
sleep 1
xdotool key ctrl+F7
sleep 0.3
still_running "Ctrl+F7"
grep -q "recording to $capture/texspin0044.mkv" "$work/texspin.err" || fail "no line at the start"
grep -q "recording saved: $capture/texspin0044.mkv" "$work/texspin.err" || fail "no line at the end"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$capture/texspin0044.mkv")
[ "${frames:-0}" -ge 5 ] || fail "the Ctrl+F7 recording holds ${frames:-no} frames"

# A recording still running when a key ends the demo is finished.
xdotool key ctrl+F7
sleep 0.5
xdotool key space
expect_exit "the key press" 0
ffmpeg -v error -xerror -i "$capture/texspin0045.mkv" -f null - 2>"$work/decode.err" ||
    fail "the recording cut short by a key does not decode: $(cat "$work/decode.err")"
[ "$(grep -c '^texspin: recording' "$work/texspin.err")" -eq 4 ] || fail "not one line at each start and stop"
[ -e "$capture/texspin0041.mkv" ] && [ ! -s "$capture/texspin0041.mkv" ] || fail "texspin0041.mkv was touched"

# A folder that cannot be made: one line, no file, the demo goes on.
touch "$work/plain-file"
start_focused --capture-dir "$work/plain-file/capture"
xdotool key ctrl+F5
sleep 0.5
still_running "a failed screenshot"
[ "$(grep -c 'screenshot' "$work/texspin.err")" -eq 1 ] || fail "not one line for the failed screenshot"
xdotool key space
expect_exit "the key press" 0

# --record in the window beside a GIF by Ctrl+F7, both cut short by SIGTERM: whole files, the
# first of frames of the loop.
start_focused --record "$work/window.mkv" --capture-dir "$capture" --record-format gif
xdotool key ctrl+F7
sleep 0.5
kill -TERM "$texspin_pid"
expect_exit "SIGTERM" 143
grep -q "recording saved: $capture/texspin0046.gif" "$work/texspin.err" || fail "no GIF recording"
ffmpeg -v error -xerror -i "$capture/texspin0046.gif" -f null - 2>"$work/decode.err" ||
    fail "the GIF recording does not decode: $(cat "$work/decode.err")"
"$texspin" --texture "$texture" --seed "$seed" --headless --frames 40 --record "$work/head.mkv" ||
    fail "headless recording"
"$python" - "$work/window.mkv" "$work/head.mkv" <<'EOF' || fail "the window recording"
import subprocess, sys
def frames(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-xerror", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    return [raw[i:i + 192000] for i in range(0, len(raw), 192000)]
window, head = frames(sys.argv[1]), frames(sys.argv[2])
n = min(len(window), len(head))
if n < 3 or window[:n] != head[:n]:
    sys.exit("the window recorded %d frames, not those of the loop" % len(window))
EOF

echo "PASS"
