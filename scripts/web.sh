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
# Each stage says what it does as it begins, and how long it took when it is done; the
# tools' own output goes to a log, shown when a stage fails.
start=$SECONDS stage_start=$SECONDS
stage() {
    stage_start=$SECONDS
    echo "web.sh: $*"
}
done_stage() {
    echo "web.sh:   done in $((SECONDS - stage_start)) s${1:+ ($1)}"
}
# The steps ninja ran, from its last progress line in a log.
steps() { grep -oE '^\[[0-9]+/[0-9]+\]' "$1" | tail -1 | tr -d '[]' | cut -d/ -f2; }
# Debian's emscripten runs its tools under the machine's node, which finds acorn there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcmake >/dev/null 2>&1 || { echo "emscripten is not installed (scripts/setup.sh test)" >&2; exit 1; }

# The native tools that draw the sprite files and embed the fonts.
if [ -z "$host" ]; then
    host=$out/host
    stage "1/4 configuring the native build of the sprite tool and the font embedder in $host (log: $out/host.log)"
    cmake -S "$here" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILLIARD_SANITIZE=OFF \
        -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF >"$out/host.log" 2>&1 ||
        { cat "$out/host.log"; exit 1; }
    done_stage
    stage "2/4 building the sprite tool and the font embedder with $jobs jobs"
    cmake --build "$host" -j "$jobs" --target embed_font make_sprites >>"$out/host.log" 2>&1 ||
        { tail -30 "$out/host.log"; exit 1; }
    done_stage "$(steps "$out/host.log") steps"
else
    echo "web.sh: 1/4, 2/4 the sprite tool and the font embedder taken from $host"
fi

stage "3/4 configuring the WebAssembly build (emscripten) in $out/wasm (log: $out/wasm.log)"
emcmake cmake -S "$here" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILLIARD_PAGE=ON \
    -DBILLIARD_WINDOW=OFF -DBILLIARD_PNG=OFF -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF \
    -DBILLIARD_HOST_TOOLS="$host" -DBILLIARD_SITE_DIR="$out/site" >"$out/wasm.log" 2>&1 ||
    { cat "$out/wasm.log"; exit 1; }
done_stage
stage "4/4 compiling the module, drawing the sprite files and putting the site together with $jobs jobs"
cmake --build "$out/wasm" -j "$jobs" --target site link_probe >>"$out/wasm.log" 2>&1 ||
    { tail -40 "$out/wasm.log"; exit 1; }
done_stage "$(steps "$out/wasm.log") steps"
echo "the page: $out/site ($(cat "$out"/site/* | wc -c) bytes), built in $((SECONDS - start)) s"

if [ -n "$serve" ]; then
    echo "serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out/site"
fi
