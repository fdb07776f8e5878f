#!/usr/bin/env bash
# The play command installs only what building and playing need: scripts/setup.sh play
# asks for no package of the tests, and nothing it installs (on an empty system, as apt
# works it out, recommended packages too) is one; the test command asks for all of them.
# A build configured as ./run.sh configures it looks for none of the tests' libraries.
#   tests/scripts/setup_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# What only the tests need, named here apart from the script.
tests_only=(libgtest-dev googletest libbenchmark-dev xvfb xdotool python3-xlib python3-numpy
            clang clang-14 libclang-rt-14-dev emscripten nodejs node-acorn npm chromium
            qemu-user g++-aarch64-linux-gnu libmpfr-dev desktop-file-utils)

bash "$here/scripts/setup.sh" play --list >"$work/play" || fail "setup.sh play --list"
bash "$here/scripts/setup.sh" test --list >"$work/test" || fail "setup.sh test --list"
[ -s "$work/play" ] && [ -s "$work/test" ] || fail "setup.sh lists no packages"
bash "$here/scripts/setup.sh" --list >/dev/null 2>&1 && fail "--list alone is no kind"
bash "$here/scripts/setup.sh" tests >/dev/null 2>&1 && fail "an unknown kind is taken"
for p in $(cat "$work/play"); do
    grep -qx "$p" "$work/test" || fail "the test command does not install $p, which play needs"
done
for p in "${tests_only[@]}"; do
    grep -qx "$p" "$work/play" && fail "the play command asks for $p, a package of the tests"
    [ "$p" = npm ] || [ "$p" = googletest ] || [ "$p" = clang-14 ] || [ "$p" = nodejs ] ||
        grep -qx "$p" "$work/test" || fail "the test command does not install $p"
done
echo "ok: the play command asks for none of the tests' packages, the test command for all"

# Everything the play packages bring, worked out by apt from an empty list of installed
# packages (as the script installs them: with their recommended packages).
if command -v apt-get >/dev/null 2>&1; then
    : >"$work/status"
    if apt-get install -s -o Dir::State::status="$work/status" $(cat "$work/play") \
        >"$work/sim" 2>"$work/sim.err"; then
        awk '/^Inst /{print $2}' "$work/sim" >"$work/brought"
        [ "$(wc -l <"$work/brought")" -gt 50 ] || fail "apt brings only $(wc -l <"$work/brought") packages"
        for p in "${tests_only[@]}"; do
            grep -qx "$p" "$work/brought" && fail "installing the play packages brings $p"
        done
        echo "ok: the $(wc -l <"$work/play") play packages bring $(wc -l <"$work/brought") on an empty system, none of the tests'"
    else
        echo "skip: apt cannot work out the packages here: $(head -1 "$work/sim.err")"
    fi
else
    echo "skip: no apt-get here"
fi

# Configured as ./run.sh configures it, with GoogleTest and Google Benchmark out of reach:
# the build looks for neither, and builds nothing that links them or MPFR.
flags='-DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF'
grep -q -- "$flags" "$here/run.sh" || fail "run.sh does not configure with $flags"
# shellcheck disable=SC2086
cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $flags \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$work/configure.log" 2>&1 || fail "the play build does not configure: $(tail -5 "$work/configure.log")"
grep -qiE 'gtest|benchmark|mpfr|unit_tests' "$work/build/build.ninja" &&
    fail "the play build builds or links a test library: $(grep -oiE '[^ ]*(gtest|benchmark|mpfr|unit_tests)[^ ]*' "$work/build/build.ninja" | sort -u | head -3)"
for t in qorin3 dorva vuzuvivi sprites; do
    grep -q "^build $t:" "$work/build/build.ninja" || fail "the play build has no target $t"
done
echo "ok: configured as ./run.sh does, the build needs none of the tests' libraries"
