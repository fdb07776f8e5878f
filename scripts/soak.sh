#!/usr/bin/env bash
# The long soak: N random key scripts for each of the three programs (default 2000), a
# quarter of them played through the program so that matches reach the finish phase and
# are won, all run headless with step traces and checked on them (tests/soak/).
#   scripts/soak.sh BUILD_DIR [N] [soak.py options, e.g. --seed S --jobs J --guided F]
# Prints a line per program and a total; failing runs are kept in a folder it names.
set -euo pipefail
build=$(cd "${1:?usage: soak.sh BUILD_DIR [N] [options]}" && pwd)
n=${2:-2000}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec /usr/bin/python3 "$here/tests/soak/soak.py" "$build" --scripts "$n" "$@"
