#!/usr/bin/env bash
# The headless programs for other machines, and their traces against this machine's.
#   scripts/foreign.sh build KIND [NATIVE_BUILD [FOREIGN_BUILD]]
#   scripts/foreign.sh compare KIND N [NATIVE_BUILD [FOREIGN_BUILD]] [-- compare.py options]
# KIND is arm64 (Debian's g++-aarch64-linux-gnu, run under qemu-aarch64) or wasm (Debian's
# emscripten, run under node). NATIVE_BUILD (default build-rel) is a build for this
# machine: its tools make the fonts and sprite files of the other, and its programs give
# the traces to match. FOREIGN_BUILD defaults to NATIVE_BUILD/foreign-KIND. compare runs
# N generated key scripts a program (tests/foreign/compare.py). Where KIND's tools are
# missing it says so in one line and exits 77.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage() {
    echo "usage: $0 build KIND [NATIVE_BUILD [FOREIGN_BUILD]]" >&2
    echo "       $0 compare KIND N [NATIVE_BUILD [FOREIGN_BUILD]] [-- compare.py options]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
what=$1 kind=$2
shift 2
count=
if [ "$what" = compare ]; then
    [ $# -ge 1 ] || usage
    count=$1
    shift
elif [ "$what" != build ]; then
    usage
fi
native=$here/build-rel
foreign=
if [ $# -gt 0 ] && [ "$1" != -- ]; then native=$1; shift; fi
if [ $# -gt 0 ] && [ "$1" != -- ]; then foreign=$1; shift; fi
[ "${1:-}" = -- ] && shift
native=$(cd "$native" && pwd)
foreign=${foreign:-$native/foreign-$kind}

missing() {
    echo "skipped: $kind: $1 is not installed (scripts/setup.sh installs it where Debian has it)"
    exit 77
}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # where Debian's emscripten finds acorn
case $kind in
    arm64)
        command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing g++-aarch64-linux-gnu
        command -v qemu-aarch64 >/dev/null 2>&1 || missing qemu-user
        configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake")
        ;;
    wasm)
        command -v emcmake >/dev/null 2>&1 || missing emscripten
        command -v node >/dev/null 2>&1 || missing nodejs
        [ -d /usr/share/nodejs/acorn ] || missing node-acorn
        configure=(emcmake cmake)
        ;;
    *) usage ;;
esac

# The tools of this machine's build (built there when missing), then the other
# machine's programs and data.
if [ ! -x "$native/assets/embed_font" ] || [ ! -x "$native/assets/make_sprites" ]; then
    cmake --build "$native" --target embed_font make_sprites >/dev/null
fi
# -O1: the runs are short, the build is what costs (a minute less on two cores than -O3),
# and the results are the same at any level.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${configure[@]}" -S "$here" -B "$foreign" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DBILLIARD_SANITIZE=OFF -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF \
           -DCMAKE_UNITY_BUILD=ON -DBILLIARD_HOST_TOOLS="$native" -DCMAKE_INSTALL_PREFIX="$foreign" &&
       cmake --build "$foreign" --target qorin3 dorva vuzuvivi sprites; } >"$log" 2>&1; then
    tail -40 "$log"
    echo "$kind: the build failed"
    exit 1
fi
[ "$what" = build ] && { echo "$kind: built in $foreign"; exit 0; }
exec /usr/bin/python3 "$here/tests/foreign/compare.py" "$kind" "$native" "$foreign" \
    --scripts "$count" "$@"
