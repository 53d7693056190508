#!/usr/bin/env bash
# Installs every Debian package tillora needs to build, run and test.
# Quick and silent when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-system-dev libwebsocketpp-dev libssl-dev openssl
  libcurl4-openssl-dev libusb-1.0-0-dev libjsoncpp-dev libtinyxml-dev
  libjavascriptcoregtk-4.1-dev libwebkit2gtk-4.1-dev libgtk-3-dev
  libegl-dev libopengl-dev libgl1-mesa-dri libgl-dev libglx-dev libx11-dev
  umockdev libumockdev-dev
  xvfb openbox x11-utils x11-xserver-utils xdotool imagemagick poppler-utils
  fontconfig fonts-wqy-microhei
  clang-16 libfuzzer-16-dev libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
