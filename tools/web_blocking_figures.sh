#!/usr/bin/env bash
# The figures of the page's ways to block: the module built three ways (Asyncify with C++
# exceptions off, as the site is; Asyncify with exceptions through JavaScript; neither),
# each one's size, and the least processor time of five headless runs under node of the
# 3000-shot practice script that the headless benchmark writes, ended by Esc.
# Usage: tools/web_blocking_figures.sh NATIVE_BUILD   (a release build with headless_bench)
set -euo pipefail
host=$(cd "${1:?usage: web_blocking_figures.sh NATIVE_BUILD}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build-web/blocking
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$out"
"$host/bin/headless_bench" --write-script "$out/practice.keys"
echo Esc >>"$out/practice.keys"
for variant in asyncify asyncify-js none; do
    dir=$out/$variant
    emcmake cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILLIARD_PAGE=ON \
        -DBILLIARD_WINDOW=OFF -DBILLIARD_PNG=OFF -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF \
        -DBILLIARD_HOST_TOOLS="$host" -DBILLIARD_SITE_DIR="$dir/site" \
        -DBILLIARD_WEB_BLOCKING=$variant -DBILLIARD_WEB_NODE=ON >"$dir.log" 2>&1
    cmake --build "$dir" -j "$(nproc)" --target site >>"$dir.log" 2>&1 ||
        { tail -20 "$dir.log"; exit 1; }
    best=""
    for _ in 1 2 3 4 5; do
        ms=$(node "$here/tools/web_headless.mjs" "$dir/site/billiard.js" vuzuvivi \
            "$out/practice.keys" | awk '{print $2}')
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$variant: wasm $(stat -c %s "$dir/site/billiard.wasm") bytes, js" \
        "$(stat -c %s "$dir/site/billiard.js") bytes; 3000 practice shots headless: $best ms"
done
