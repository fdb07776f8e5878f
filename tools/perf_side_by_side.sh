#!/usr/bin/env bash
# The physics benchmark and the whole headless run against the physics alone, for one or
# more builds side by side: round after round, each build in turn on the same core, so
# that a change in the machine's load falls on all of them alike. Prints, for each
# build, the least, the median and the most over the rounds of each figure.
# Usage: tools/perf_side_by_side.sh [-r ROUNDS] [-c CORE] BUILD_DIR...
#   (release builds; ROUNDS 5 and CORE 10 unless given)
set -euo pipefail
rounds=5
core=10
while getopts "r:c:" opt; do
    case $opt in
    r) rounds=$OPTARG ;;
    c) core=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: perf_side_by_side.sh [-r ROUNDS] [-c CORE] BUILD_DIR..." >&2; exit 2; }
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for r in $(seq 1 "$rounds"); do
    for i in "${!builds[@]}"; do
        b=${builds[$i]}
        # physics_bench: a second of whole shots for each of its two figures.
        taskset -c "$core" "$b/bin/physics_bench" --benchmark_min_time=1 \
            --benchmark_format=json > "$out/physics.$i.$r.json" 2>/dev/null
        # headless_bench: the least processor time of each over five repetitions.
        taskset -c "$core" "$b/bin/headless_bench" --benchmark_repetitions=5 \
            --benchmark_out_format=json --benchmark_out="$out/headless.$i.$r.json" \
            > /dev/null 2>&1
        echo "round $r of $rounds: ${builds[$i]} (load $(cut -d' ' -f1 /proc/loadavg))" >&2
    done
done
/usr/bin/python3 - "$out" "$rounds" "${builds[@]}" <<'PY'
import json, statistics, sys
out, rounds, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def cell(v, fmt):
    return f"least {fmt(min(v))}, median {fmt(statistics.median(v))}, most {fmt(max(v))}"
for i, b in enumerate(builds):
    steps, shots, whole, alone, ratio = [], [], [], [], []
    for r in range(1, rounds + 1):
        for x in json.load(open(f"{out}/physics.{i}.{r}.json"))["benchmarks"]:
            if x["name"] == "BallSteps": steps.append(x["items_per_second"] / 1e6)
            if x["name"] == "WholeShots": shots.append(x["items_per_second"] / 1e3)
        best = {}
        for x in json.load(open(f"{out}/headless.{i}.{r}.json"))["benchmarks"]:
            if x.get("run_type") != "iteration" or x.get("error_occurred"): continue
            n = x["name"].split("/")[0]
            best[n] = min(best.get(n, float("inf")), x["cpu_time"])
        whole.append(best["WholeRunDrawn"]); alone.append(best["PhysicsAlone"])
        ratio.append(best["WholeRunDrawn"] / best["PhysicsAlone"])
    print(b)
    print(f"  physics_bench ball-steps, million a second: {cell(steps, lambda v: f'{v:.1f}')}")
    print(f"  physics_bench whole shots, thousand a second: {cell(shots, lambda v: f'{v:.1f}')}")
    print(f"  headless run with drawing, ms: {cell(whole, lambda v: f'{v:.1f}')}")
    print(f"  headless physics alone, ms: {cell(alone, lambda v: f'{v:.1f}')}")
    print(f"  ratio of the two: {cell(ratio, lambda v: f'{v:.3f}')}")
PY
