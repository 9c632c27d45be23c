#!/usr/bin/env bash
# Processor time per shown frame of the demo in a real xterm (VT340, 256 colour registers) on a
# private Xvfb display, per mode: the program's user + system time from /proc over a stretch
# of seconds, divided by the frames it sent in that stretch (its status reports, one a frame,
# counted in xterm's log of what it received).
#
#   bench/terminal_cpu.sh TEXSPIN TEXTURE [SECONDS]
set -u
texspin=$1
texture=$2
seconds=${3:-5}

. "$(dirname "$0")/../tests/sdl/xvfb.sh"
skip_without_xvfb
start_xvfb
ticks=$(getconf CLK_TCK)

cpu_ticks() { # user + system time of a process, in clock ticks
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

printf '%-10s %8s %12s %14s\n' mode frames "frames/s" "CPU ms/frame"
for mode in sixel truecolor 256 16; do
    log="$work/$mode.log"
    xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
        -geometry 100x40 -l -lf "$log" -e "$texspin" --terminal="$mode" --seed 7 \
        --texture "$texture" &
    xterm_pid=$!
    pid=
    for _ in $(seq 200); do
        pid=$(pgrep -P "$xterm_pid" -x texspin)
        [ -n "$pid" ] && break
        sleep 0.05
    done
    sleep 1 # past the start
    reports0=$(grep -ao $'\e\\[5n' "$log" | wc -l)
    cpu0=$(cpu_ticks "$pid")
    sleep "$seconds"
    cpu1=$(cpu_ticks "$pid")
    reports1=$(grep -ao $'\e\\[5n' "$log" | wc -l)
    kill "$pid"
    wait "$xterm_pid" 2>/dev/null
    frames=$((reports1 - reports0))
    awk -v f="$frames" -v c=$((cpu1 - cpu0)) -v t="$ticks" -v s="$seconds" -v m="$mode" \
        'BEGIN { printf "%-10s %8d %12.1f %14.2f\n", m, f, f / s, f ? 1000 * c / t / f : 0 }'
done
