#!/usr/bin/env bash
# Recordings in the SDL2 window for real, on a private Xvfb display: the peak memory of an
# .mp4 recording with the real encoder; a stop signal before the first frame in every format;
# the recording key onto a file that may not grow; --record files that take no bytes or fill up.
#
#   window_record_test.sh TEXSPIN TEXTURE MEMORY_MB
#
# MEMORY_MB (0: not checked, as under the sanitizers) is the most the window's .mp4 recording
# may hold resident. Exit status 77 (skipped) when Xvfb is not installed.
set -u

texspin=$1
texture=$2
memory_mb=$3

. "$(dirname "$0")/../sdl/xvfb.sh"
start_window_test

# Whether the .mp4 holds count fragments (or the program making it, pid, has ended).
has_fragments() {
    local path=$1 count=$2 pid=$3
    kill -0 "$pid" 2>/dev/null || return 0
    [ "$(LC_ALL=C grep -ao moof "$path" 2>/dev/null | wc -l)" -ge "$count" ]
}

# An .mp4 recorded in the window, by each path, until three fragments (three seconds) are
# written; GNU time measures the peak resident memory of the program (and of the process it
# tries the renderer in, which has ended before the recording starts).
for video in auto cpu gpu; do
    rm -f "$work/memory.mp4"
    /usr/bin/time -f %M -o "$work/peak" "$texspin" --texture "$texture" --seed 1 \
        --video "$video" --record "$work/memory.mp4" 2>"$work/texspin.err" &
    time_pid=$!
    wait_until has_fragments "$work/memory.mp4" 3 "$time_pid" &&
        kill -INT "$(pgrep -P "$time_pid")" 2>/dev/null ||
        fail "--video $video: no third fragment"
    wait "$time_pid"
    peak=$(($(tail -n 1 "$work/peak") / 1024))
    echo "--video $video --record x.mp4: peak resident $peak MB"
    ffmpeg -v error -xerror -i "$work/memory.mp4" -f null - 2>"$work/decode.err" ||
        fail "--video $video: the recording does not decode: $(cat "$work/decode.err")"
    # The renderer's path draws with OpenGL, and on Xvfb that is llvmpipe on the processor:
    # its peak is told, not held to the bar.
    [ "$video" = gpu ] || [ "$memory_mb" -eq 0 ] || [ "$peak" -le "$memory_mb" ] ||
        fail "--video $video --record x.mp4: peak resident $peak MB, more than $memory_mb MB"
done

# SIGINT as soon as the --record file exists, which is before the window opens: however far
# the demo came, no malformed file stays. Either no frame was drawn, and there is no file and
# one line says so, or the file decodes whole and nothing was said.
for ext in mkv mp4 gif png; do
    path=$work/early.$ext
    rm -f "$path"
    "$texspin" --texture "$texture" --seed 1 --record "$path" 2>"$work/texspin.err" &
    texspin_pid=$!
    wait_until test -e "$path" || fail "$ext: no file made"
    kill -INT "$texspin_pid"
    expect_exit "SIGINT ($ext)" 130
    if [ -e "$path" ]; then
        [ ! -s "$work/texspin.err" ] || fail "$ext: a whole recording, yet a line said something"
        ffmpeg -v error -xerror -i "$path" -f null - 2>"$work/decode.err" ||
            fail "$ext: the recording cut short does not decode: $(cat "$work/decode.err")"
        echo "early.$ext: frames drawn before the signal, the file is whole"
    else
        [ "$(wc -l <"$work/texspin.err")" -eq 1 ] && grep -q "no frame" "$work/texspin.err" ||
            fail "$ext: no file, and not one line saying why"
        echo "early.$ext: no frame drawn, no file"
    fi
done

# The recording key onto files that may not grow past 100 KB: one line, no file, and the demo
# goes on. stderr is a pipe, which no file size limit holds back.
capture=$work/capture
(
    trap '' XFSZ # a write past the limit fails with EFBIG instead
    ulimit -f 100
    exec "$texspin" --texture "$texture" --seed 1 --capture-dir "$capture"
) 2> >(cat >"$work/texspin.err") &
texspin_pid=$!
window=$(find_window '^texspin$')
[ -n "$window" ] || fail "no window named texspin"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key ctrl+F7
wait_until grep -q "recording stopped" "$work/texspin.err" ||
    fail "the recording key onto a full disk: no line"
kill -0 "$texspin_pid" 2>/dev/null || fail "a failed recording ended the demo"
[ -z "$(ls -A "$capture")" ] || fail "the failed recording left $(ls "$capture")"
xdotool key Escape
expect_exit "Esc" 0
[ "$(wc -l <"$work/texspin.err")" -eq 2 ] || fail "not one line at the start and one at the failure"

# A --record file that takes no bytes ends the program before the demo starts (status 2); one
# that fills up after some frames ends the demo (status 1). Either way one line, and no file.
for case in "0 2" "300 1"; do
    set -- $case
    rm -f "$work/limited.mkv"
    (
        trap '' XFSZ
        ulimit -f "$1"
        exec "$texspin" --texture "$texture" --record "$work/limited.mkv"
    ) 2> >(cat >"$work/texspin.err") &
    texspin_pid=$!
    expect_exit "a file that may not grow past $1 KB" "$2"
    wait_until test -s "$work/texspin.err"
    [ "$(wc -l <"$work/texspin.err")" -eq 1 ] || fail "not one line for a file of at most $1 KB"
    [ ! -e "$work/limited.mkv" ] || fail "a file of at most $1 KB left behind"
done

echo "PASS"
