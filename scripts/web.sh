#!/usr/bin/env bash
# Build the page with Debian's emscripten into build-web/site/: the three programs as one
# WebAssembly module, the sprite files bundled, and the page's own files; a static
# folder any static server can serve. With --serve, then serve it on 127.0.0.1 (port 8000,
# or the one after --port) for local play. --host DIR takes the sprite tool and the font
# embedder from a native build already made there instead of building them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
serve="" port=8000 host=""
while [ $# -gt 0 ]; do
    case $1 in
        --serve) serve=yes ;;
        --port) port=${2:?--port needs a number}; shift ;;
        --host) host=$(cd "${2:?--host needs a build folder}" && pwd); shift ;;
        *) echo "usage: scripts/web.sh [--host NATIVE_BUILD] [--serve [--port N]]" >&2; exit 2 ;;
    esac
    shift
done
out=$here/build-web
jobs=$(nproc)
mkdir -p "$out"
# Debian's emscripten runs its tools under the machine's node, which finds acorn there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcmake >/dev/null 2>&1 || { echo "emscripten is not installed (scripts/setup.sh)" >&2; exit 1; }

# The native tools that draw the sprite files and embed the fonts.
if [ -z "$host" ]; then
    host=$out/host
    cmake -S "$here" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILLIARD_SANITIZE=OFF \
        -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF >"$out/host.log" 2>&1 ||
        { cat "$out/host.log"; exit 1; }
    cmake --build "$host" -j "$jobs" --target embed_font make_sprites >>"$out/host.log" 2>&1 ||
        { tail -30 "$out/host.log"; exit 1; }
fi

emcmake cmake -S "$here" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILLIARD_PAGE=ON \
    -DBILLIARD_WINDOW=OFF -DBILLIARD_PNG=OFF -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF \
    -DBILLIARD_HOST_TOOLS="$host" -DBILLIARD_SITE_DIR="$out/site" >"$out/wasm.log" 2>&1 ||
    { cat "$out/wasm.log"; exit 1; }
cmake --build "$out/wasm" -j "$jobs" --target site >>"$out/wasm.log" 2>&1 ||
    { tail -40 "$out/wasm.log"; exit 1; }
echo "the page: $out/site ($(du -sb "$out/site" | cut -f1) bytes)"

if [ -n "$serve" ]; then
    echo "serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out/site"
fi
