#!/usr/bin/env bash
# Recording speed: the headless loop for 700 frames (ten seconds of the demo at 70 Hz) alone
# and with --record in each format, one after the other in one run, as frames per second and
# as the share of the plain loop's rate.
#
#   record_bench.sh TEXSPIN TEXTURE [FRAMES]
set -euo pipefail
texspin=$1
texture=$2
frames=${3:-700}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { # the wall time of one run, in seconds
    local start end
    start=$(date +%s.%N)
    "$texspin" --texture "$texture" --seed 7 --headless --frames "$frames" "$@" 2>/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

base=$(seconds)
printf '%-22s %8s %9s %10s\n' "run ($frames frames)" seconds "frames/s" "of plain"
printf '%-22s %8.2f %9.0f %9.1f%%\n' "plain loop" "$base" "$(awk -v f="$frames" -v t="$base" 'BEGIN { print f / t }')" 100
for ext in mkv mp4 gif png; do
    t=$(seconds --record "$work/x.$ext")
    size=$(stat -c %s "$work/x.$ext")
    printf '%-22s %8.2f %9.0f %9.1f%%   %s bytes\n' "--record x.$ext" "$t" \
        "$(awk -v f="$frames" -v t="$t" 'BEGIN { print f / t }')" \
        "$(awk -v b="$base" -v t="$t" 'BEGIN { print 100 * b / t }')" "$size"
done
