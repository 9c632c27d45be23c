#!/bin/sh
# Shows TEXSPIN.EXE in DOSBox, in a window: dos-run.sh BUILD_DOS_DIR CYCLES [OPTIONS...]
# The program runs in BUILD_DOS_DIR/run beside the texture, on DOSBox's normal core at a fixed
# number of cycles a millisecond. After it ends DOSBox's prompt stays: TEXSPIN runs it again,
# EXIT closes the window.
set -eu
dir=$1
cycles=$2
shift 2
run="$(cd "$dir" && pwd)/run"
mkdir -p "$run/capture"
cp "$dir/TEXSPIN.EXE" "$run/TEXSPIN.EXE"
cp "$dir/package/S_BRIVEL.PCX" "$run/S_BRIVEL.PCX"
cat >"$run/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[dosbox]
captures=$run/capture
[render]
aspect=true
scaler=normal3x
[cpu]
core=normal
cycles=fixed $cycles
[autoexec]
mount c "$run"
c:
TEXSPIN.EXE $*
CONF
exec dosbox -conf "$run/dosbox.conf"
