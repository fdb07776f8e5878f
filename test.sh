#!/usr/bin/env bash
# Set up, build and run the whole test suite: once as built for play, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the page in a browser, and the
# input readers under libFuzzer. Each stage's time is printed at its end, and all of
# them at the end of the run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
times=()
stage_start=$SECONDS
stage_done() {
    times+=("$(printf '%5d s  %s' $((SECONDS - stage_start)) "$1")")
    echo "=== $1: $((SECONDS - stage_start)) s ==="
    stage_start=$SECONDS
}
"$here/scripts/setup.sh" test
stage_done "setup"
jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests run side by side as the machine holds them: 5 "cpu" slots a core, of which a
# test that computes takes 4 and a window test, waiting on the window's real pace, 1
# (the tests' RESOURCE_GROUPS in CMakeLists.txt).
resources=$(mktemp)
trap 'rm -f "$resources"' EXIT
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpu": [{"id": "0", "slots": %d}]}]}\n' \
    $((5 * jobs)) >"$resources"
# A format warning (a buffer that printf may overrun or cut) fails the run. The sanitizer
# build leaves out the benchmarks, which the release build compiles and no test runs.
werror="-Werror=format-truncation -Werror=format-overflow"
# The tests need no debugger's tables, which are a third of the release build's time: the
# release build has none (the same code, -O2 as built for play), the sanitizer build line
# tables only, for the file and line of what it reports. The sanitizer build compiles each
# library's sources as one (a unity build: its sources are written to allow it) and
# leaves the headers' own checks to the release build, where they are the same.
for kind in release sanitize; do
    dir="$here/build-test-$kind"
    if [ $kind = release ]; then
        cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBILLIARD_SANITIZE=OFF \
            -DCMAKE_CXX_FLAGS="$werror" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
    else
        cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBILLIARD_SANITIZE=ON \
            -DBILLIARD_BENCH=OFF -DCMAKE_CXX_FLAGS="$werror" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
            -DCMAKE_UNITY_BUILD=ON -DBILLIARD_HEADER_CHECKS=OFF
    fi
    cmake --build "$dir" -j "$jobs"
    stage_done "build ($kind)"
    echo "=== tests ($kind) ==="
    (cd "$dir" && ctest --output-on-failure -j $((4 * jobs)) --resource-spec-file "$resources")
    stage_done "tests ($kind)"
done
# The page, built with emscripten, in a real browser: the same screens and traces as the
# release build's headless runs.
echo "=== browser tests ==="
"$here/scripts/web.sh" --host "$here/build-test-release"
stage_done "the page's build"
node "$here/tests/web/browser_test.mjs" "$here/build-web/site" "$here/build-test-release/bin"
stage_done "browser tests"
# The input readers under libFuzzer: a smoke run of 15 s a target (the deep runs are
# scripts/fuzz.sh's own), as many at once as there are cores.
"$here/scripts/fuzz.sh" 15
stage_done "fuzz"
echo "=== all passed; the stages took: ==="
printf '%s\n' "${times[@]}"
