#!/usr/bin/env bash
# Every performance figure with its target: the physics benchmark (one core, no waits,
# no drawing) and the pace of the real window.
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
"$here/pace_figures.sh" "$build"
