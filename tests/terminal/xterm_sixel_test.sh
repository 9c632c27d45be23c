#!/usr/bin/env bash
# The demo in xterm as a VT340 with 256 colour registers, on a private Xvfb display: --terminal
# picks sixel by itself (the attributes answer has 4), a screenshot of the window holds a frame
# of the run in the palette's colours, and a key ends it.
#
#   xterm_sixel_test.sh TEXSPIN TEXTURE PYTHON3 CHECK_SIXEL_SHOT
# Exit status 77 (skipped) when Xvfb or xterm is not installed.
set -u

texspin=$1
texture=$2
python=$3
check_shot=$4
seed=7

. "$(dirname "$0")/../sdl/xvfb.sh"
skip_without_xvfb
command -v xterm >/dev/null || { echo "xterm is not installed: skipped"; exit 77; }

"$texspin" --headless --frames 200 --seed "$seed" --texture "$texture" --dump "$work/dump" \
    >/dev/null || fail "the frames to compare with were not made"

start_xvfb
xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
    -geometry 100x40 -e "$texspin" --terminal --seed "$seed" --fps 5 --texture "$texture" \
    2>"$work/xterm.err" &
texspin_pid=$!
# Up to a minute, as a safety net: xterm starts slowly on a loaded machine.
window=
for _ in $(seq 1200); do
    window=$(xdotool search --class xterm 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$texspin_pid" 2>/dev/null || break
    sleep 0.05
done
[ -n "$window" ] || fail "no xterm window: $(cat "$work/xterm.err")"

# A screenshot may catch a frame half drawn, or none yet: they are taken until one shows a
# whole frame, for a minute at most.
matched=
deadline=$((SECONDS + 60))
attempt=0
while [ "$SECONDS" -lt "$deadline" ]; do
    attempt=$((attempt + 1))
    sleep 0.2
    import -window "$window" "$work/shot-$attempt.png" 2>/dev/null || continue
    if "$python" "$check_shot" "$work/shot-$attempt.png" "$work/dump" 100 40 >"$work/check.out" 2>&1; then
        matched=$attempt
        break
    fi
done
cat "$work/check.out"
[ -n "$matched" ] || fail "no screenshot holds a frame of the run"

# xterm ignores sent events: the key goes through XTEST to the focused window.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key q 2>/dev/null
for _ in $(seq 600); do
    kill -0 "$texspin_pid" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$texspin_pid" 2>/dev/null && fail "a key did not end the demo"
wait "$texspin_pid"
texspin_pid=
# Debian's default xterm (TERM=xterm, no COLORTERM) reports a 24-bit colour back: auto takes
# truecolor, not 16.
. "$(dirname "$0")/x_terminal.sh"
env -u COLORTERM TERM=xterm xterm -geometry 80x24 -e sh -c \
    '"$0" --terminal --verbose --seed 7 --fps 5 --texture "$1" 2>"$2"' \
    "$texspin" "$texture" "$work/plain.err" 2>"$work/xterm-plain.err" &
texspin_pid=$!
plain=$(terminal_window xterm "$texspin_pid")
[ -n "$plain" ] || fail "no plain xterm window: $(cat "$work/xterm-plain.err")"
wait_drawn "$plain" "$work/plain.png" || fail "the demo did not draw in the plain xterm"
press "$plain" q
wait_gone "$texspin_pid" || fail "q did not end the demo in the plain xterm"
wait "$texspin_pid"
texspin_pid=
cat "$work/plain.err"
grep -q "terminal mode truecolor (chosen by itself)" "$work/plain.err" ||
    fail "auto did not choose truecolor in Debian's default xterm"
echo "xterm sixel: passed"
