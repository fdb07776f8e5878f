#!/usr/bin/env bash
# Install the Debian packages the build, the programs and the tests need; packages
# already there are skipped quietly.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev
          nlohmann-json3-dev libcli11-dev console-setup-linux
          libgtest-dev libbenchmark-dev xvfb xdotool python3-xlib python3-numpy
          clang libclang-rt-14-dev desktop-file-utils
          emscripten node-acorn libmpfr-dev)
# The browser the page's tests run in, and the arm64 cross compiler and emulator of the
# foreign build's test; the tests that need one skip where it cannot be had.
optional=(chromium g++-aarch64-linux-gnu qemu-user)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=""
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    updated=yes
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
for p in "${optional[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    [ -n "$updated" ] || { $sudo apt-get update -q || true; updated=yes; }
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" ||
        echo "note: $p cannot be installed; the tests that need it will skip"
done
# The DevTools protocol client of the browser tests, from npm; it drives the chromium
# above and never downloads a browser of its own.
here=$(cd "$(dirname "$0")/.." && pwd)
if command -v npm >/dev/null 2>&1 && [ ! -d "$here/tests/web/node_modules/playwright-core" ]; then
    (cd "$here/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) ||
        echo "note: playwright-core cannot be installed; the browser tests will skip"
fi
