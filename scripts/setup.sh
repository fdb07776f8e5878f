#!/usr/bin/env bash
# Install the Debian packages a build needs; packages already there are skipped quietly.
#   scripts/setup.sh play     what building and playing need (./run.sh)
#   scripts/setup.sh [test]   that and what the tests need (./test.sh)
#   scripts/setup.sh KIND --list   print the packages KIND asks for, one a line
set -euo pipefail
kind=${1:-test}
# Building and playing: the compiler and build tools, SDL2, libpng and zlib, the JSON and
# command-line headers, Boost's (Beast, for network play), the console fonts the programs
# embed.
play=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev
      nlohmann-json3-dev libcli11-dev libboost-dev console-setup-linux)
# The tests: GoogleTest and Google Benchmark, the X server and key events of the window
# tests, the reference model's and the window helpers' Python, clang and libFuzzer, the
# menu entry's validator, emscripten for the page and the WebAssembly build, MPFR for the
# extended type's oracle.
test=(libgtest-dev libbenchmark-dev xvfb xdotool python3-xlib python3-numpy
      clang libclang-rt-14-dev desktop-file-utils
      emscripten node-acorn libmpfr-dev)
# The browser the page's tests run in, and the arm64 cross compiler and emulator of the
# foreign build's test; the tests that need one skip where it cannot be had.
optional=(chromium g++-aarch64-linux-gnu qemu-user)
# npm, which installs the browser tests' DevTools client, where the node there is has none
# of its own (Debian's node comes without it).
command -v npm >/dev/null 2>&1 || optional+=(npm)
case $kind in
    play) packages=("${play[@]}") optional=() ;;
    test) packages=("${play[@]}" "${test[@]}") ;;
    *)
        echo "usage: $0 [play|test] [--list]" >&2
        exit 2
        ;;
esac
if [ "${2:-}" = --list ]; then
    printf '%s\n' "${packages[@]}" "${optional[@]}"
    exit 0
fi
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
[ "$kind" = test ] || exit 0
# The DevTools protocol client of the browser tests, from npm; it drives the chromium
# above and never downloads a browser of its own.
here=$(cd "$(dirname "$0")/.." && pwd)
if command -v npm >/dev/null 2>&1 && [ ! -d "$here/tests/web/node_modules/playwright-core" ]; then
    (cd "$here/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) ||
        echo "note: playwright-core cannot be installed; the browser tests will skip"
fi
