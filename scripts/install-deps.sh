#!/usr/bin/env bash
# Installs the Debian packages that one part of the work needs, and nothing more:
#   scripts/install-deps.sh run        building and running the program (make run)
#   scripts/install-deps.sh test       the test suite and the benchmarks (make test, make bench)
#   scripts/install-deps.sh web        the browser build (make web)
#   scripts/install-deps.sh sanitize   the suite under clang's sanitizers, and the fuzzers
#   scripts/install-deps.sh package    installing and packaging, and the checkers of the result
#   scripts/install-deps.sh dos        the DOS build (make dos) and DOSBox to run it in
# Several sets may be named at once. Runs apt-get itself when it is root; otherwise prints the
# command to run.
set -euo pipefail

declare -A sets
sets[run]="cmake make g++ pkg-config libpng-dev libsdl2-dev libcli11-dev libepoxy-dev
  libavformat-dev libavcodec-dev libavutil-dev zlib1g-dev"
# The test set holds everything the suite touches, so that one `make test` tests it all.
# The page's tests run in the three browser engines Debian has: Chromium, Firefox ESR and WebKit
# (WebKitWebDriver driving the MiniBrowser of libwebkit2gtk).
sets[test]="libgtest-dev libbenchmark-dev imagemagick xvfb xdotool ffmpeg python3-pil
  tmux screen xterm openbox kitty mlterm foot weston libgl1-mesa-dri
  nodejs chromium firefox-esr webkit2gtk-driver time libchafa-dev libsixel-dev libvterm-dev"
sets[web]="emscripten nodejs"
sets[sanitize]="clang libclang-rt-14-dev"
sets[package]="dpkg-dev fakeroot file lintian desktop-file-utils appstream man-db"
sets[dos]="nasm g++-multilib dosbox zip xvfb xdotool"
sets[format]="clang-format"

[ $# -gt 0 ] || set -- run
packages=()
for name in "$@"; do
  [ -n "${sets[$name]+x}" ] || { echo "install-deps: no package set '$name'" >&2; exit 2; }
  # shellcheck disable=SC2206 # the sets are plain words
  packages+=(${sets[$name]})
  # npm comes with some builds of nodejs and is a package of its own in Debian's.
  case " ${sets[$name]} " in *" nodejs "*) command -v npm >/dev/null || packages+=(npm) ;; esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Several builds may install at once: each waits its turn for dpkg's lock.
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
