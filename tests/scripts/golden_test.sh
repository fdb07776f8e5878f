#!/usr/bin/env bash
# Golden screens: the README's screenshots, made again by the headless runner, must be
# the same pixel for pixel as the ones kept in docs/images. A change to the drawing
# that is meant shows here; make them anew with
#   tests/scripts/golden_test.sh BUILD_DIR --update_expected
set -euo pipefail
build=$(cd "${1:?usage: golden_test.sh BUILD_DIR [--update_expected]}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
if [ "${2:-}" = "--update_expected" ]; then
    exec "$here/tools/make_screenshots.sh" "$build" "$here/docs/images"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
"$here/tools/make_screenshots.sh" "$build" "$work" 2>/dev/null
status=0
for expected in "$here"/docs/images/*.png; do
    name=$(basename "$expected")
    if [ ! -f "$work/$name" ]; then
        echo "golden: $name was not made"
        status=1
    elif ! /usr/bin/python3 "$here/tests/window/pngcmp.py" same "$expected" "$work/$name"; then
        echo "golden: $name differs from docs/images/$name"
        status=1
    fi
done
[ $status -eq 0 ] && echo "golden: every screen is as expected"
exit $status
