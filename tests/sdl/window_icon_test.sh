#!/usr/bin/env bash
# The window's icon and the mouse pointer, on a private Xvfb display: the window carries the
# 64 x 64 icon the build made (the same pixels as icons/hicolor/64x64/apps/texspin.png); the
# pointer shows over the window, is hidden in full screen (Alt+Enter or --fullscreen) and shows
# again when the window is back.
#
#   window_icon_test.sh TEXSPIN X11_PROBE ICON_64.png TEXTURE
#
# Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
probe=$2
icon=$3
texture=$4

. "$(dirname "$0")/xvfb.sh"
start_window_test

demo_options=(--texture "$texture")

# Waits (half a minute at most) for the pointer over the window to be EXPECTED (hidden or shown).
expect_pointer() {
    local expected=$1 what=$2 got=
    for _ in $(seq 300); do
        xdotool mousemove --window "$window" 200 150 2>/dev/null
        got=$("$probe" pointer) || fail "cannot read the pointer"
        [ "$got" = "$expected" ] && return 0
        sleep 0.1
    done
    fail "the pointer is $got $what, not $expected"
}

start_demo
"$probe" icon "$window" "$work/icon.pam" || fail "the window has no icon"
differing=$(compare -metric AE "$work/icon.pam" "$icon" null: 2>&1)
[ "$differing" = "0" ] || fail "the window's icon differs from $icon in $differing pixels"
echo "the window's icon is $icon"

expect_pointer shown "over the window"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key alt+Return
expect_pointer hidden "in full screen"
xdotool key alt+Return
expect_pointer shown "back in the window"
stop_demo

start_demo --fullscreen
expect_pointer hidden "with --fullscreen"
stop_demo

echo "PASS"
