#!/usr/bin/env bash
# The demo in each installed terminal, on a private Xvfb display: for each, the mode --terminal
# chose by itself, the frames shown a second, the CPU of texspin and of the terminal, whether
# `stty -a` and the title are as they were afterwards, and screenshots during and after the
# run. Then xterm's speed in a fresh window against one after a sixel run. Prints Markdown
# tables; the screenshots go to OUT (build/terminal-matrix).
#
#   scripts/terminal-matrix.sh [TEXSPIN] [OUT]
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
texspin=${1:-$root/build/texspin}
out=${2:-$root/build/terminal-matrix}
texture=$root/assets/s_brivel.pcx
seconds=${MATRIX_SECONDS:-5}
mkdir -p "$out"
[ -x "$texspin" ] || { echo "no texspin at $texspin: make build first" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
    { echo "needs Xvfb, xdotool and ImageMagick (scripts/install-deps.sh test)" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$out/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 600); do [ -s "$out/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$out/display")"
unset WAYLAND_DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1 # kitty on Mesa's software OpenGL
ticks=$(getconf CLK_TCK)
vt340=(xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256')

# The CPU time of a process so far, in clock ticks (0 when it is gone).
cpu_of() {
    awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

# The first visible window of the class, waited for up to a minute.
window_of() {
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
}

# run NAME CLASS TERMINAL... : the terminal runs a shell command line given as its last
# argument, built here: stty and the title before, the demo, stty and the title after.
run() {
    local name=$1 class=$2
    shift 2
    local dir=$out/$name
    rm -rf "$dir"
    mkdir -p "$dir"
    local line="stty -a >$dir/stty-before; printf 'before the demo\\n';"
    line+=" $texspin --terminal --verbose --seed 7 --texture $texture --capture-dir $dir/capture"
    line+=" 2>$dir/texspin.err; stty -a >$dir/stty-after; printf 'after the demo\\n';"
    line+=" touch $dir/done; exec sleep 60"
    "$@" sh -c "$line" >"$dir/terminal.log" 2>&1 &
    local terminal=$!
    local window
    window=$(window_of "$class")
    local demo=
    for _ in $(seq 600); do
        demo=$(pgrep -f -- "^$texspin --terminal --verbose .*$dir/capture" | head -n 1)
        [ -n "$demo" ] && break
        sleep 0.1
    done
    if [ -z "$window" ] || [ -z "$demo" ]; then
        printf '| %s | did not start | | | | | |\n' "$name"
        kill "$terminal" 2>/dev/null
        return
    fi
    sleep 1
    # The terminal's process: the window's own (inside tmux and screen, xterm's).
    local term_pid
    term_pid=$(xdotool getwindowpid "$window" 2>/dev/null || echo "$terminal")
    local t0 d0 m0
    t0=$(date +%s.%N)
    d0=$(cpu_of "$demo")
    m0=$(cpu_of "$term_pid")
    sleep "$seconds"
    import -window "$window" "$dir/during.png" 2>/dev/null
    local d1 m1 t1
    d1=$(cpu_of "$demo")
    m1=$(cpu_of "$term_pid")
    t1=$(date +%s.%N)
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key q 2>/dev/null
    for _ in $(seq 600); do [ -e "$dir/done" ] && break; sleep 0.1; done
    sleep 0.5
    import -window "$window" "$dir/after.png" 2>/dev/null
    kill "$terminal" 2>/dev/null
    wait "$terminal" 2>/dev/null
    local mode fps same
    mode=$(sed -n 's/.*terminal mode \([a-z0-9]*\).*/\1/p' "$dir/texspin.err")
    fps=$(sed -n 's/.*: \([0-9.]*\) a second.*/\1/p' "$dir/texspin.err" | cut -c1-4)
    same=no
    if cmp -s "$dir/stty-before" "$dir/stty-after"; then
        same=yes
    elif cmp -s <(sed 1d "$dir/stty-before") <(sed 1d "$dir/stty-after"); then
        same="yes (its size changed)"
    fi
    local cpu_demo cpu_term
    cpu_demo=$(awk -v a="$d0" -v b="$d1" -v s="$t0" -v e="$t1" -v k="$ticks" \
        'BEGIN { printf "%.0f", 100 * (b - a) / k / (e - s) }')
    cpu_term=$(awk -v a="$m0" -v b="$m1" -v s="$t0" -v e="$t1" -v k="$ticks" \
        'BEGIN { printf "%.0f", 100 * (b - a) / k / (e - s) }')
    printf '| %s | %s | %s | %s / %s | %s | %s | %s |\n' "$name" "${mode:-?}" "${fps:-?}" \
        "$cpu_demo" "$cpu_term" "$same" "$dir/during.png" "$dir/after.png"
}

echo "| terminal | auto chose | frames/s | CPU % texspin / terminal | stty as before | during | after |"
echo "|---|---|---|---|---|---|---|"
if command -v xterm >/dev/null; then
    run xterm xterm env -u COLORTERM TERM=xterm xterm -geometry 100x40 -e
    run xterm-vt340 xterm "${vt340[@]}" -geometry 100x40 -e
    if command -v tmux >/dev/null; then
        run tmux-in-vt340 xterm "${vt340[@]}" -geometry 100x40 -e \
            tmux -L "matrix-$$" -f /dev/null new-session
        tmux -L "matrix-$$" kill-server 2>/dev/null
    fi
    if command -v screen >/dev/null && [ -e /etc/screenrc ]; then
        run screen-in-vt340 xterm "${vt340[@]}" -geometry 100x40 -e \
            screen -S "matrix-$$" -c /etc/screenrc
        screen -S "matrix-$$" -X quit >/dev/null 2>&1
    fi
fi
command -v kitty >/dev/null &&
    run kitty kitty kitty --config NONE -o initial_window_width=800 -o initial_window_height=600
command -v mlterm >/dev/null && run mlterm mlterm mlterm --geometry 100x40 -e
# foot is a Wayland terminal: it runs in weston's X11 backend, whose window the screenshots and
# the key go to (weston's shell may resize foot once, so its stty size can differ).
if command -v foot >/dev/null && command -v weston >/dev/null; then
    export XDG_RUNTIME_DIR=$out/xdg
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    weston --backend=x11-backend.so --socket="matrix-$$" --width=1000 --height=800 \
        >"$out/weston.log" 2>&1 &
    weston=$!
    for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/matrix-$$" ] && break; sleep 0.1; done
    run foot weston env WAYLAND_DISPLAY="matrix-$$" foot
    kill "$weston" 2>/dev/null
fi

# xterm's speed: unpaced truecolor in a fresh xterm, then in one that ran sixel first.
if command -v xterm >/dev/null; then
    speed() {
        "${vt340[@]}" -geometry 100x40 -e sh -c "$1 $texspin --terminal=truecolor --fps 0 \
            --verbose --seed 7 --texture $texture 2>$2" &
        local terminal=$!
        for _ in $(seq 600); do
            demo=$(pgrep -f -- "^$texspin --terminal=truecolor --fps 0" | head -n 1)
            [ -n "$demo" ] && break
            sleep 0.1
        done
        sleep "$seconds"
        kill -INT "$demo" 2>/dev/null
        wait "$terminal" 2>/dev/null
        sed -n 's/.*: \([0-9.]*\) a second.*/\1/p' "$2" | cut -c1-5
    }
    fresh=$(speed "" "$out/speed-fresh.err")
    after=$(speed "timeout --foreground -s INT $seconds $texspin --terminal=sixel --seed 7 \
        --texture $texture 2>/dev/null;" "$out/speed-after-sixel.err")
    echo
    echo "| xterm -ti vt340, unpaced truecolor | frames/s |"
    echo "|---|---|"
    echo "| fresh | ${fresh:-?} |"
    echo "| after ${seconds} s of sixel | ${after:-?} |"
fi
