#!/usr/bin/env bash
# Set up, build and start a program: ./run.sh [qorin3|dorva|vuzuvivi] [options...]
# It installs only what building and playing need (scripts/setup.sh play); the tests are
# ./test.sh's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prog=qorin3
case "${1:-}" in
    qorin3|dorva|vuzuvivi) prog=$1; shift ;;
esac
"$here/scripts/setup.sh" play >&2
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF >/dev/null
cmake --build "$here/build" --target "$prog" sprites >&2
exec "$here/build/bin/$prog" "$@"
