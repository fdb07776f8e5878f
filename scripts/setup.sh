#!/usr/bin/env bash
# Install the Debian packages the build, the programs and the tests need; packages
# already there are skipped quietly.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev
          nlohmann-json3-dev libcli11-dev console-setup-linux
          libgtest-dev libbenchmark-dev xvfb xdotool python3-xlib python3-numpy
          clang libclang-rt-14-dev desktop-file-utils)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
