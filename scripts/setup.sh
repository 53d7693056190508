#!/usr/bin/env bash
# Installs every Debian package tillora needs to build, run and test, and
# fetches the npm packages the tests serve into a cache folder outside the
# tree ($TILLORA_WEB_PACKAGES, by default ~/.cache/tillora/web-packages).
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
  dbus-daemon at-spi2-core libatspi2.0-dev
  fontconfig fonts-wqy-microhei
  clang-16 libfuzzer-16-dev libclang-rt-16-dev
)

# npm may come with a Node.js of another origin than Debian's, whose own
# npm package would clash with it.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq </dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
fi

# Each package at a pinned version, kept only if its tarball has the sha512
# the registry publishes for that version; unpacked into <name>-<version>/.
web_packages=(
  "vue 3.5.45 sha512-3cvsib8m9c0vB24+MDKsgcW4+Da4xaBl9Z/5Tbm2pmSIsRPxcil4cdXjXlVsmJ2g64XJo5h+IRd7rsdGT9pZaw=="
)
cache="${TILLORA_WEB_PACKAGES:-$HOME/.cache/tillora/web-packages}"
for entry in "${web_packages[@]}"; do
  read -r name version integrity <<<"$entry"
  [ -d "$cache/$name-$version" ] && continue
  mkdir -p "$cache"
  fetch="$(mktemp -d)"
  (cd "$fetch" && npm pack --silent "$name@$version" >/dev/null)
  tarball="$fetch/$name-$version.tgz"
  got="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w 0)"
  if [ "$got" != "$integrity" ]; then
    echo "setup: $name $version from the npm registry has $got, not the published $integrity" >&2
    rm -rf "$fetch"
    exit 1
  fi
  mkdir "$fetch/unpacked"
  tar xzf "$tarball" -C "$fetch/unpacked"
  mv "$fetch/unpacked/package" "$cache/$name-$version"
  rm -rf "$fetch"
done
