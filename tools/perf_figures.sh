#!/usr/bin/env bash
# Every performance figure with its target: the physics benchmark (one core, no waits,
# no drawing), whole headless runs against the physics alone, and the pace of the real
# window.
# Usage: tools/perf_figures.sh BUILD_DIR   (a release build gives the figures that count)
set -euo pipefail
build=$(cd "${1:?usage: perf_figures.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
"$build/bin/physics_bench" --benchmark_format=json --benchmark_min_time=1 > "$build/bench.json" 2>/dev/null
/usr/bin/python3 - "$build/bench.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name = b["name"].split("/")[0]
    if name == "BallSteps":
        v = b.get("items_per_second", 0)
        print(f"physics: {v/1e6:.1f} million ball-steps per second (target: at least 10)")
    elif name == "WholeShots":
        v = b.get("items_per_second", 0)
        print(f"physics: {v/1e3:.1f} thousand whole shots per second")
PY
# Whole headless runs of a 3000-shot practice script, drawn, against the same shots
# through the physics alone: the least processor time of each over ten repetitions,
# the two interleaved at random so that a change in the machine's load falls on both.
"$build/bin/headless_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
    --benchmark_out_format=json \
    --benchmark_out="$build/headless_bench.json" > /dev/null 2>&1
/usr/bin/python3 - "$build/headless_bench.json" <<'PY'
import json, sys
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration" or b.get("error_occurred"):
        continue
    name = b["name"].split("/")[0]
    best[name] = min(best.get(name, float("inf")), b["cpu_time"])
drawn, alone = best.get("WholeRunDrawn"), best.get("PhysicsAlone")
if drawn and alone:
    print(f"headless run with drawing: {drawn:.0f} ms, physics alone: {alone:.0f} ms, "
          f"ratio {drawn / alone:.2f} (target: at most 2)")
PY
"$here/pace_figures.sh" "$build"
