#!/usr/bin/env bash
# Installs the Debian packages that building and testing texspin need.
# Runs apt-get itself when it is root; otherwise prints the command to run.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libgtest-dev libbenchmark-dev
  libpng-dev libsdl2-dev libcli11-dev
  imagemagick xvfb xdotool
  clang libclang-rt-14-dev clang-format
  # video capture: FFmpeg's libraries, and its tools to check the files
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg python3-pil
  # the browser build and its tests
  emscripten nodejs chromium
  # installing and packaging, and the checkers of what is installed
  dpkg-dev fakeroot file lintian desktop-file-utils appstream man-db
)
# npm comes with some builds of nodejs and is a package of its own in Debian's.
command -v npm >/dev/null || packages+=(npm)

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
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
