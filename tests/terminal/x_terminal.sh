# Sourced by the tests that run the demo in a terminal emulator on a private Xvfb display
# (after tests/sdl/xvfb.sh): waiting for the terminal's window, for the demo's black screen
# in it, and for the terminal to end. Every wait is a safety net of a minute: terminals start
# slowly on a loaded machine.

# Prints the id of the first window of the class, waiting for it; nothing when none comes
# or the process (the terminal) ended first.
terminal_window() {
    local class=$1 pid=$2 id
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --class "$class" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
}

# The colour of one pixel of a screenshot, as ImageMagick names it (srgb(0,0,0) for black).
pixel_of() {
    convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null
}

# Waits until the window shows the demo: its corner black (the surround) and the square's many
# colours (a shell's screen has a few), taking a screenshot into $2 each time; true once so.
wait_drawn() {
    local window=$1 shot=$2
    for _ in $(seq 300); do
        if import -window "$window" "$shot" 2>/dev/null; then
            case $(pixel_of "$shot" 12 12) in
            "srgb(0,0,0)" | black | "gray(0)")
                [ "$(convert "$shot" -format %k info: 2>/dev/null)" -gt 16 ] && return 0 ;;
            esac
        fi
        sleep 0.2
    done
    return 1
}

# Types a key into the window through XTEST (terminals ignore sent events).
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key "$2" 2>/dev/null
}

# Waits for the process to end; true when it did.
wait_gone() {
    for _ in $(seq 600); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
