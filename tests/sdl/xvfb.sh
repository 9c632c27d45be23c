# Sourced by the window tests and scripts/soak.sh: a work folder ($work) and a private Xvfb
# display, both gone when the script ends, and fail for a check that does not hold.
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

fail() {
    echo "FAIL: $*"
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
