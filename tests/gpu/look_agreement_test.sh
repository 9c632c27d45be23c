#!/usr/bin/env bash
# look_agreement on a private Xvfb display, where OpenGL is Mesa's llvmpipe.
#
#   look_agreement_test.sh LOOK_AGREEMENT TEXTURE
#
# Exit status 77 (skipped) when Xvfb is not installed.
set -u
. "$(dirname "$0")/../sdl/xvfb.sh"
skip_without_xvfb
# Mesa's and Xlib's allocations live as long as the program.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_xvfb
"$1" "$2"
