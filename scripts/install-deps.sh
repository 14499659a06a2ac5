#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Skips what is already installed; runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev
  # Qt Charts needs the OpenGL module's CMake files, which its package omits.
  libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libpcap-dev
  # tshark reads our captures independently in the tests; parallel runs the
  # sharding recipe.
  tshark parallel
  fonts-dejavu-core xvfb xauth
  # The desktop files are checked as desktops read them; the package test
  # builds and unpacks a .deb.
  appstream desktop-file-utils shared-mime-info dpkg-dev
  # xmllint reads every SVG the command line's tests write.
  libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
