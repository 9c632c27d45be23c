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
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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
