#!/usr/bin/env bash
# Long runs that must stay sound: the demo's window for ten minutes on a private Xvfb display,
# and the frame loop without a window for a million frames. Each run's resident set size is
# sampled as it goes; after the first second it may not grow by more than LIMIT_KB (default
# 500), and each must end with status 0 and nothing on stderr. Not part of `make test`.
#
#   scripts/soak.sh [BUILD_DIR]        (default: build; needs Xvfb and xdotool)
#
# WINDOW_SECONDS (default 600) and FRAMES (default 1000000) make the runs shorter or longer.
set -u

build=${1:-build}
texspin=$(realpath "$build/texspin")
texture=$(realpath "$(dirname "$0")/../assets/s_brivel.pcx")
window_seconds=${WINDOW_SECONDS:-600}
frames=${FRAMES:-1000000}
limit_kb=${LIMIT_KB:-500}
seed=1

. "$(dirname "$0")/../tests/sdl/xvfb.sh"

rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null
}

# Samples the RSS of PID every STEP seconds into FILE ("seconds kB" lines) while it runs, for
# at most SECONDS seconds.
sample() {
    local pid=$1 step=$2 seconds=$3 file=$4 start now kb
    start=$(date +%s.%N)
    while kill -0 "$pid" 2>/dev/null; do
        kb=$(rss_kb "$pid")
        now=$(date +%s.%N)
        [ -n "$kb" ] && echo "$(awk -v a="$start" -v b="$now" 'BEGIN { printf "%.1f", b - a }') $kb" >>"$file"
        awk -v a="$start" -v b="$now" -v s="$seconds" 'BEGIN { exit !(b - a >= s) }' && break
        sleep "$step"
    done
    now=$(date +%s.%N)
    awk -v a="$start" -v b="$now" 'BEGIN { printf "%.1f\n", b - a }' >"$file.end"
}

# Prints the figures of a sample file and fails when the RSS grew by more than the limit after
# the first second.
report() {
    local name=$1 file=$2
    awk -v name="$name" -v limit="$limit_kb" '
        $1 >= 1 && !base { base = $2; lo = $2; hi = $2 }
        base { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2; last = $2; t = $1; n++ }
        END {
            if (!base) { print name ": no samples after the first second"; exit 1 }
            printf "%s: %d samples over %.0f s; RSS at 1 s %d kB, lowest %d kB, highest %d kB, last %d kB (%+d kB)\n",
                   name, n, t, base, lo, hi, last, last - base
            exit (hi - base > limit) ? 1 : 0
        }' "$file"
}

[ -x "$texspin" ] || fail "no program at $build/texspin: build it first (make build)"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "needs Xvfb and xdotool"

# The headless run goes alongside the window's.
"$texspin" --headless --frames "$frames" --seed "$seed" --texture "$texture" \
    2>"$work/headless.err" &
headless_pid=$!
sample "$headless_pid" 1 1000000 "$work/headless.rss" &
headless_sampler=$!

start_xvfb

# The window: its id goes in texspin_pid, which the cleanup ends should the script stop early.
"$texspin" --seed "$seed" --texture "$texture" 2>"$work/window.err" &
texspin_pid=$!
window=$(timeout 5 xdotool search --sync --onlyvisible --name '^texspin$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window named texspin: $(cat "$work/window.err")"
echo "soak: the window for $window_seconds s and $frames frames without one ..."
sample "$texspin_pid" 1 "$window_seconds" "$work/window.rss"
kill -0 "$texspin_pid" 2>/dev/null || fail "the window ended by itself: $(cat "$work/window.err")"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key space
wait "$texspin_pid"
window_status=$?
texspin_pid=

wait "$headless_pid"
headless_status=$?
headless_pid=
wait "$headless_sampler"

status=0
report "window" "$work/window.rss" || status=1
[ "$window_status" -eq 0 ] || { echo "window: exit status $window_status"; status=1; }
[ -s "$work/window.err" ] && { echo "window: stderr: $(cat "$work/window.err")"; status=1; }
report "headless" "$work/headless.rss" || status=1
awk -v f="$frames" '{ printf "headless: %d frames in about %.0f s\n", f, $1 }' "$work/headless.rss.end"
[ "$headless_status" -eq 0 ] || { echo "headless: exit status $headless_status"; status=1; }
[ -s "$work/headless.err" ] && { echo "headless: stderr: $(cat "$work/headless.err")"; status=1; }
[ "$status" -eq 0 ] && echo "PASS" || echo "FAIL"
exit "$status"
