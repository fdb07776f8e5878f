#!/usr/bin/env bash
# The long run of the extended type's differential check: PAIRS operand pairs per
# operation (default 10^8) against the x87 unit, every 100th also against MPFR (off
# x86-64, all against MPFR), on THREADS threads (default 4). Builds ext_diff in
# BUILD_DIR (default build-rel) first.
#   scripts/ext_diff.sh [PAIRS] [THREADS] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-100000000}
threads=${2:-4}
build=${3:-$here/build-rel}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBILLIARD_SANITIZE=OFF
fi
cmake --build "$build" --target ext_diff
exec "$build/bin/ext_diff" --pairs "$pairs" --threads "$threads" --mpfr-every 100
