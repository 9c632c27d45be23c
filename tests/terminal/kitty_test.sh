#!/usr/bin/env bash
# The demo in kitty on a private Xvfb display (Mesa's software OpenGL): an upload a run before
# left half done (as a quit in the middle of a frame leaves it) does not keep the next run
# from the kitty mode; the picture is drawn, q ends it, and --verbose names the mode.
#
#   kitty_test.sh TEXSPIN TEXTURE
# Exit status 77 (skipped) when Xvfb or kitty is not installed.
set -u

texspin=$1
texture=$2

. "$(dirname "$0")/../sdl/xvfb.sh"
. "$(dirname "$0")/x_terminal.sh"
skip_without_xvfb
command -v kitty >/dev/null || { echo "kitty is not installed: skipped"; exit 77; }

start_xvfb
export LIBGL_ALWAYS_SOFTWARE=1
# The first chunk of an upload that never gets its last one, on the alternate screen (where the
# demo ran before), then the demo.
LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no \
    -o initial_window_width=800 -o initial_window_height=600 sh -c '
    printf "\033[?1049h\033_Ga=T,f=24,s=2,v=2,i=77,q=2,m=1;AAAAAAAA\033\\\033[?1049l"
    exec "$1" --terminal --verbose --seed 7 --fps 5 --texture "$2" 2>"$3"' sh \
    "$texspin" "$texture" "$work/texspin.err" >"$work/kitty.log" 2>&1 &
texspin_pid=$!
window=$(terminal_window kitty "$texspin_pid")
[ -n "$window" ] || fail "no kitty window: $(cat "$work/kitty.log")"
wait_drawn "$window" "$work/shot.png" || fail "the demo's screen did not come"
press "$window" q
wait_gone "$texspin_pid" || fail "q did not end the demo"
wait "$texspin_pid"
texspin_pid=
cat "$work/texspin.err"
grep -q "terminal mode kitty (chosen by itself)" "$work/texspin.err" ||
    fail "auto did not choose kitty after a half-done upload"
echo "kitty: passed"
