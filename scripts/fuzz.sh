#!/usr/bin/env bash
# Build the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and run each for SECONDS (default 60), as many at once as there are
# cores. Each runs on a copy of its corpus from tests/fuzz/corpus, so the run adds
# nothing to the repository. Fails on any crash, leak, timeout, memory blow-up or
# sanitizer report, and says where the input that shows it was kept.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
case $seconds in
    '' | *[!0-9]*)
        echo "usage: $0 [SECONDS_PER_TARGET]" >&2
        exit 2
        ;;
esac
targets=(keyscript sprite_file handicap_number handicap_entry trace_number options ext net_message)

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
    echo "fuzz: clang++ is missing (Debian packages clang and libclang-rt-14-dev)" >&2
    exit 1
fi
if ! ls "$(clang++ --print-runtime-dir)"/libclang_rt.fuzzer*.a >/dev/null 2>&1; then
    echo "fuzz: clang's libFuzzer is missing (Debian package libclang-rt-14-dev)" >&2
    exit 1
fi

build="$here/build-fuzz"
if ! grep -qs '^BILLIARD_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DBILLIARD_SANITIZE=ON -DBILLIARD_FUZZ=ON -DBILLIARD_TESTS=OFF -DBILLIARD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_UNITY_BUILD=ON
fi
cmake --build "$build" --target fuzzers -j "$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
artifacts=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-artifacts.XXXXXX")
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset LSAN_OPTIONS

# One target: its corpus copied, its own temporary folder, its log; the status in
# $work/<target>.rc.
run_one() {
    local t=$1
    local corpus="$work/corpus/$t" tmp="$work/tmp/$t"
    mkdir -p "$corpus" "$tmp" "$artifacts/$t"
    cp -R "$here/tests/fuzz/corpus/$t/." "$corpus/"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -close_fd_mask=3 -artifact_prefix="$artifacts/$t/")
    [ -f "$here/tests/fuzz/$t.dict" ] && args+=(-dict="$here/tests/fuzz/$t.dict")
    local rc=0
    (cd "$tmp" && TMPDIR="$tmp" "$build/fuzz/fuzz_$t" "${args[@]}" "$corpus" \
        </dev/null >"$work/$t.log" 2>&1) || rc=$?
    echo "$rc" >"$work/$t.rc"
}

mkdir -p "$work/corpus" "$work/tmp"
slots=$(nproc)
echo "=== fuzzing ${#targets[@]} targets, ${seconds} s each, $slots at a time ==="
running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$slots" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "$t" &
    running=$((running + 1))
done
wait || true

# What a finding writes: a sanitizer or libFuzzer error, or a broken property.
report='ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|broken:'
failed=0
for t in "${targets[@]}"; do
    rc=$(cat "$work/$t.rc" 2>/dev/null || echo 1)
    log="$work/$t.log"
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
    execs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}' || true)
    if [ "$rc" -ne 0 ] || grep -qE "$report" "$log"; then
        failed=1
        echo "--- $t FAILED (status $rc) ---"
        first=$(grep -nE -m1 "$report" "$log" | cut -d: -f1 || true)
        if [ -n "$first" ]; then
            sed -n "$((first > 3 ? first - 3 : 1)),$((first + 80))p" "$log"
        else
            tail -n 40 "$log"
        fi
        found=$(find "$artifacts/$t" -type f | sort)
        if [ -n "$found" ]; then
            echo "$t: reproducer kept in:"
            echo "$found" | sed 's/^/    /'
            echo "$t: run it again with: $build/fuzz/fuzz_$t FILE"
        fi
    else
        echo "$t: ok, ${execs:-?} runs; ${done_line:-no final status line}"
    fi
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi
rm -rf "$artifacts"
echo "=== fuzzing: no findings ==="
