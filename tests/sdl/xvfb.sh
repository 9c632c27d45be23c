# Sourced by the window tests and scripts/soak.sh: a work folder ($work) and a private Xvfb
# display, both gone when the script ends, fail for a check that does not hold, and the demo
# started, waited for and stopped in a window.
#
# The script keeps the id of the demo it runs in the background in texspin_pid (and of a
# second run without a window in headless_pid), and clears it once it has waited for it: at
# exit whatever is still running is ended.

# Ends the script with status 77 (skipped) when Xvfb is not installed.
skip_without_xvfb() {
    if ! command -v Xvfb >/dev/null; then
        echo "Xvfb is not installed: skipped"
        exit 77
    fi
}

work=$(mktemp -d)
xvfb_pid=
texspin_pid=
headless_pid=
cleanup() {
    [ -n "$texspin_pid" ] && kill "$texspin_pid" 2>/dev/null
    [ -n "$headless_pid" ] && kill "$headless_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A failed check shows the demo's stderr too.
fail() {
    echo "FAIL: $*"
    [ -s "$work/texspin.err" ] && sed 's/^/  stderr: /' "$work/texspin.err"
    exit 1
}

# Starts Xvfb on a display of its own and points DISPLAY at it: Xvfb picks a free number and
# writes it to the file when it is ready. The screen is 1280x1024 unless given as WIDTHxHEIGHT.
start_xvfb() {
    # -noreset: without it Xvfb starts over whenever its last client leaves, and a demo started
    # right after the one before it ended can find no display.
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    # Up to half a minute, as a safety net for a loaded machine; at once if Xvfb gave up.
    for _ in $(seq 600); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# The start of a window test: skipped (status 77) without Xvfb, the windowing libraries'
# allocations kept until exit not reported as leaks (they are not ours), and a private display
# (WIDTHxHEIGHT as start_xvfb takes it).
start_window_test() {
    skip_without_xvfb
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    start_xvfb "$@"
}

# Prints the id of the first visible window whose name matches the pattern and, once a demo
# runs (texspin_pid), that belongs to it, waiting for it up to half a minute (a safety net for
# a loaded machine); prints nothing when none comes. A demo stopped just before may still
# have its window on the display for a moment, and it is passed over. Each look is a search
# of its own: xdotool gives up on an X error, such as a window that goes away while it is
# looked at, and the next look goes on.
find_window() {
    local id last=
    for _ in $(seq 300); do
        id=$(look_for_window "$1")
        # The same window in two looks: SDL's OpenGL renderer replaces the first window it
        # opened with another as it starts.
        if [ -n "$id" ] && [ "$id" = "$last" ]; then
            echo "$id"
            return 0
        fi
        last=$id
        sleep 0.1
    done
}

look_for_window() {
    local id
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        if [ -z "$texspin_pid" ] ||
            [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$texspin_pid" ]; then
            echo "$id"
            return 0
        fi
    done
}

# Starts "$texspin" in the background with the options in the array demo_options (when the
# script sets it) and those given, its output in $work/texspin.out and texspin.err, and waits
# for its window: window is its id. The window's name matches window_name ('^texspin$' unless
# the script sets it).
start_demo() {
    "$texspin" ${demo_options[@]+"${demo_options[@]}"} "$@" \
        >"$work/texspin.out" 2>"$work/texspin.err" &
    texspin_pid=$!
    window=$(find_window "${window_name:-^texspin\$}")
    [ -n "$window" ] || fail "no window named texspin"
}

# start_demo, then the window focused for the keys to come and a moment for a few frames.
start_focused() {
    start_demo "$@"
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.3
}

# Ends the demo started last and waits for it.
stop_demo() {
    kill "$texspin_pid" 2>/dev/null
    wait "$texspin_pid" 2>/dev/null
    texspin_pid=
}

# Waits for the demo to end after WHAT (half a minute at most, a safety net for a loaded
# machine); it must end with status EXPECTED.
expect_exit() {
    local what=$1 expected=$2 status
    for _ in $(seq 600); do
        kill -0 "$texspin_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$texspin_pid" 2>/dev/null && fail "still running half a minute after $what"
    wait "$texspin_pid"
    status=$?
    texspin_pid=
    [ "$status" -eq "$expected" ] || fail "exit status $status after $what, not $expected"
}

# Runs the command given until it succeeds, half a minute at most (a safety net for a loaded
# machine); status 1 when it never does.
wait_until() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# Waits for a file that is not empty, as wait_until does.
wait_for() {
    wait_until test -s "$1"
}

# A screenshot of the window into FILE (a PPM); status 1 when it cannot be taken, as when the
# window is being replaced.
screenshot() {
    /usr/bin/import -window "$window" -depth 8 "ppm:$1" 2>>"$work/import.log"
}

# Takes a screenshot of the window into $work/NAME.ppm and prints the number of the loop's
# frame it shows (SCREEN_CHECK finds it among the first 3000 of the TEXTURE and SEED) and the
# clock in nanoseconds before and after the capture. A screenshot can catch the window while
# it is being updated: up to three tries. Run in a subshell: failures go to stderr.
#   frame_at NAME SCREEN_CHECK TEXTURE SEED
frame_at() {
    local name=$1 check=$2 texture=$3 seed=$4 before after
    for _ in 1 2 3; do
        before=$(date +%s%N)
        screenshot "$work/$name.ppm" || continue
        after=$(date +%s%N)
        if "$check" "$work/$name.ppm" "$texture" "$seed" 3000 >"$work/$name.out" 2>&1; then
            echo "$(sed -n 's/.*shows frame \([0-9]*\).*/\1/p' "$work/$name.out") $before $after"
            return 0
        fi
    done
    fail "$name: $(cat "$work/$name.out" "$work/import.log" 2>/dev/null)" >&2
}
