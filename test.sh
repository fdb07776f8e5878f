#!/usr/bin/env bash
# Set up, build and run the whole test suite: once as built for play, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the page in a browser.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" test
jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A compiler warning fails the run.
for kind in release sanitize; do
    dir="$here/build-test-$kind"
    if [ $kind = release ]; then
        cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBILLIARD_SANITIZE=OFF \
            -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    else
        cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBILLIARD_SANITIZE=ON \
            -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    fi
    cmake --build "$dir" -j "$jobs"
    echo "=== tests ($kind) ==="
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
# The page, built with emscripten, in a real browser: the same screens and traces as the
# release build's headless runs.
echo "=== browser tests ==="
"$here/scripts/web.sh" --host "$here/build-test-release"
node "$here/tests/web/browser_test.mjs" "$here/build-web/site" "$here/build-test-release/bin"
# The input readers under libFuzzer: a minute for each target, as many at once as
# there are cores.
"$here/scripts/fuzz.sh" 60
