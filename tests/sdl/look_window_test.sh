#!/usr/bin/env bash
# The look key in the SDL2 window for real, on a private Xvfb display, on the processor's path
# and on OpenGL's: Ctrl+F6 switches the picture between the looks and back to the same
# pixels (explore mode, paused); the screenshot as shown carries the look and the raw one stays
# the 320 x 200 frame; and the loop's frames, recorded while the look switches, are those of
# the loop without a window.
#
#   look_window_test.sh TEXSPIN TEXTURE PYTHON3
#
# Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
texture=$2
python=$3
seed=3

. "$(dirname "$0")/xvfb.sh"
start_window_test

demo_options=(--texture "$texture" --seed "$seed" --fps 20)

# Waits (half a minute at most) until two screenshots in a row are the same and then, when
# given, until that picture is (same) or is not (differs) the one in FILE; keeps it as NAME.
#   settled NAME [same|differs FILE]
settled() {
    local name=$1 want=${2:-} other=${3:-}
    for _ in $(seq 150); do
        if screenshot "$work/$name.a.ppm" && sleep 0.1 && screenshot "$work/$name.ppm" &&
            cmp -s "$work/$name.a.ppm" "$work/$name.ppm"; then
            case $want in
            "") return 0 ;;
            same) cmp -s "$work/$name.ppm" "$other" && return 0 ;;
            differs) cmp -s "$work/$name.ppm" "$other" || return 0 ;;
            esac
        fi
        sleep 0.1
    done
    fail "the window did not settle as $name ($want)"
}

for video in cpu gpu; do
    capture=$work/capture-$video
    # Paused in explore mode: the same frame in one look, the other and the first again.
    window_name='^texspin: pass' start_focused --explore --video "$video" --look crt \
        --capture-dir "$capture"
    xdotool key space
    settled "$video-crt"
    xdotool key ctrl+F5
    wait_for "$capture/texspin0001-raw.png" || fail "$video: Ctrl+F5 saved no screenshot"
    xdotool key ctrl+F6
    settled "$video-sharp" differs "$work/$video-crt.ppm"
    xdotool key ctrl+F5
    wait_for "$capture/texspin0002-raw.png" || fail "$video: Ctrl+F5 saved no second screenshot"
    xdotool key ctrl+F6
    settled "$video-crt-again" same "$work/$video-crt.ppm"
    kill -0 "$texspin_pid" 2>/dev/null || fail "$video: the look key ended the demo"
    xdotool key Escape
    expect_exit "Escape" 0
    # The picture as shown in each look (1600 x 1200: CRT in colour, sharp indexed); the raw
    # frame the same 320 x 200 indexed picture in both.
    "$python" - "$capture" <<'PY' || fail "$video: the screenshots"
import sys
from PIL import Image
d = sys.argv[1]
crt, sharp = Image.open(d + "/texspin0001.png"), Image.open(d + "/texspin0002.png")
raws = [Image.open(d + "/texspin000%d-raw.png" % n) for n in (1, 2)]
assert crt.size == sharp.size == (1600, 1200), (crt.size, sharp.size)
assert crt.mode in ("RGB", "RGBA") and sharp.mode == "P", (crt.mode, sharp.mode)
assert all(r.size == (320, 200) and r.mode == "P" for r in raws)
assert raws[0].tobytes() == raws[1].tobytes(), "the paused frame changed"
# The CRT picture's 400 lines: in a column through the picture, dark rows between bright ones.
rows = [sum(crt.convert("L").crop((0, y, 1600, y + 1)).getdata()) for y in range(1200)]
lit = [y for y in range(1, 1199) if rows[y] > 0]
minima = sum(1 for y in lit if rows[y] < rows[y - 1] and rows[y] <= rows[y + 1])
assert minima >= 40, "only %d dark rows between lines" % minima
PY
done

# The loop's frames while the look switches: those of the loop without a window.
start_focused --video cpu --look crt --record "$work/window.mkv"
for _ in 1 2 3 4 5; do
    xdotool key ctrl+F6
    sleep 0.2
done
kill -0 "$texspin_pid" 2>/dev/null || fail "the look key ended the demo"
kill -TERM "$texspin_pid"
expect_exit "SIGTERM" 143
"$texspin" --texture "$texture" --seed "$seed" --headless --frames 100 --record "$work/head.mkv" ||
    fail "headless recording"
"$python" - "$work/window.mkv" "$work/head.mkv" <<'PY' || fail "the window recording"
import subprocess, sys
def frames(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-xerror", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    return [raw[i:i + 192000] for i in range(0, len(raw), 192000)]
window, head = frames(sys.argv[1]), frames(sys.argv[2])
n = min(len(window), len(head))
if n < 10 or window[:n] != head[:n]:
    sys.exit("the window recorded %d frames, not those of the loop" % len(window))
PY

echo "PASS"
