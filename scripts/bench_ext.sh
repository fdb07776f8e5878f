#!/usr/bin/env bash
# Physics ball-steps per second with the software extended type against the x87 unit's
# (x86-64 only): builds both (build-bench-soft, build-bench-x87), runs bench/physics_bench
# ROUNDS times each (default 5), in turn, on one core (CORE, default 2), and prints the
# medians, their ratio and the median of each round's ratio (the machine's load moves
# both of a round alike).
#   scripts/bench_ext.sh [ROUNDS] [CORE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
core=${2:-2}
for kind in soft x87; do
    cmake -S "$here" -B "$here/build-bench-$kind" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBILLIARD_SANITIZE=OFF -DBILLIARD_TESTS=OFF -DBILLIARD_EXT=$kind >/dev/null
    cmake --build "$here/build-bench-$kind" --target physics_bench >/dev/null
done
declare -A runs v
ratios=""
for ((i = 0; i < rounds; i++)); do
    for kind in soft x87; do
        v[$kind]=$(taskset -c "$core" "$here/build-bench-$kind/bin/physics_bench" \
                --benchmark_filter=BallSteps --benchmark_min_time=1 2>/dev/null |
            grep -oE 'ball_steps_per_s=[0-9.]+M' | grep -oE '[0-9.]+')
        runs[$kind]="${runs[$kind]:-} ${v[$kind]}"
    done
    ratios="$ratios $(awk -v s="${v[soft]}" -v x="${v[x87]}" 'BEGIN {printf "%.3f", s / x}')"
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
soft=$(echo "${runs[soft]}" | median)
x87=$(echo "${runs[x87]}" | median)
echo "soft: ${runs[soft]} (million ball-steps/s)"
echo "x87:  ${runs[x87]}"
echo "ratio each round: $ratios"
awk -v s="$soft" -v x="$x87" -v r="$(echo "$ratios" | median)" \
    'BEGIN {printf "median: soft %.1f M, x87 %.1f M, ratio %.2f; median ratio of a round %.2f\n", s, x, s / x, r}'
