# The set-up the headless script tests share, sourced after `set -euo pipefail`:
#   source "$(dirname "$0")/headless_lib.sh" "$1" NAME_test.sh
# sets `build` (the build folder, absolute), `here` (the repository), `py`, and `work`, a
# folder of its own removed at the end, which becomes the current one.
build=$(cd "${1:?usage: ${2:-test} BUILD_DIR}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

fail() {
    echo "FAIL: $*"
    exit 1
}

# run NAME PROG ARGS...: a headless run; its status in $status, its error lines in NAME.err.
run() {
    local name=$1 prog=$2
    shift 2
    set +e
    timeout 300 "$build/bin/$prog" --headless "$@" 2>"$name.err"
    status=$?
    set -e
}
