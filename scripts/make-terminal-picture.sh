#!/usr/bin/env bash
# Remakes docs/terminal.png from a built texspin: the demo in a real xterm on a private Xvfb
# display, left in 24-bit colour character cells at 80 x 24, right in sixel (xterm as a VT340
# with 256 colour registers). Needs Xvfb, xterm, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
texspin="$root/${1:-build}/texspin"
texture="$root/assets/s_brivel.pcx"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")"

# One xterm showing the demo; its window saved to $2 once the pass shown is the one wanted
# (the demo at 5 passes a second, so that a whole frame is on screen when it is taken).
shot() {
    local mode=$1 out=$2
    xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
        -fa 'DejaVu Sans Mono' -fs 9 -geometry 80x24 \
        -e "$texspin" --terminal="$mode" --seed 7 --fps 5 --texture "$texture" &
    local xterm_pid=$! window=
    for _ in $(seq 200); do
        window=$(xdotool search --pid "$xterm_pid" 2>/dev/null | head -n 1) && [ -n "$window" ] &&
            break
        sleep 0.05
    done
    sleep 2.1
    import -window "$window" "$out"
    kill "$xterm_pid"
    wait "$xterm_pid" 2>/dev/null || true
}
shot truecolor "$work/cells.png"
shot sixel "$work/sixel.png"
montage "$work/cells.png" "$work/sixel.png" -tile 2x1 -geometry +6+6 -background '#202020' \
    "$root/docs/terminal.png"
