#!/usr/bin/env bash
# Recording speed and memory: the headless loop for 700 frames (ten seconds of the demo at
# 70 Hz) alone and with --record in each format, one after the other in one run, as frames
# per second, as the share of the plain loop's rate, and as the run's peak resident set size
# (GNU time's maximum RSS).
#
#   record_bench.sh TEXSPIN TEXTURE [FRAMES]
set -euo pipefail
texspin=$1
texture=$2
frames=${3:-700}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: sets its wall time in seconds and its peak resident set size in MB.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time.txt" \
        "$texspin" --texture "$texture" --seed 7 --headless --frames "$frames" "$@" 2>/dev/null
    read -r secs kb <"$work/time.txt"
    peak=$((kb / 1024))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

measure
base=$secs
printf '%-22s %8s %9s %10s %9s\n' "run ($frames frames)" seconds "frames/s" "of plain" "peak MB"
printf '%-22s %8.2f %9.0f %9.1f%% %9d\n' "plain loop" "$base" "$(ratio "$frames" "$base")" 100 "$peak"
for ext in mkv mp4 gif png; do
    measure --record "$work/x.$ext"
    size=$(stat -c %s "$work/x.$ext")
    printf '%-22s %8.2f %9.0f %9.1f%% %9d   %s bytes\n' "--record x.$ext" "$secs" \
        "$(ratio "$frames" "$secs")" "$(awk -v b="$base" -v t="$secs" 'BEGIN { print 100 * b / t }')" \
        "$peak" "$size"
done
