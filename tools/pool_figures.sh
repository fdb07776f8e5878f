#!/usr/bin/env bash
# The search's parallel efficiency: the same seeded level-11 decisions (the perfect player) (computer_bench
# layouts) on one thread and on T threads, side by side, three times each, interleaved;
# for each run its wall time and the processor time it used. The speedup is the one
# thread's wall time over T threads'; processor time over wall time is how many threads
# were busy on average. Only a quiet machine gives the speedup its meaning: a busy one
# (or one whose scheduler shares it out by session) leaves fewer cores than T.
#   tools/pool_figures.sh BUILD_DIR [THREADS] [LAYOUTS] [PROGRAM]
set -euo pipefail
build=${1:?usage: pool_figures.sh BUILD_DIR [THREADS] [LAYOUTS] [PROGRAM]}
threads=${2:-$(nproc)}
layouts=${3:-100}
prog=${4:-dorva}
bench=$build/bin/computer_bench
[ -x "$bench" ] || { echo "no $bench: build with -DBILLIARD_BENCH=ON"; exit 2; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
TIMEFORMAT='%R %U %S'
declare -A wall
for round in 1 2 3; do
    for t in 1 "$threads"; do
        times=$({ time "$bench" layouts "$prog" --layouts "$layouts" --level 11 --threads "$t" \
            >/dev/null; } 2>&1)
        read -r w u s <<<"$times"
        wall[$t]="${wall[$t]:-} $w"
        printf '%s level 11, %d layouts, %2d thread(s): wall %6.2f s, processor %6.2f s (%.1f busy)\n' \
            "$prog" "$layouts" "$t" "$w" "$(echo "$u + $s" | bc)" "$(echo "($u + $s) / $w" | bc -l)"
    done
done
median() { tr ' ' '\n' | grep . | sort -g | sed -n 2p; }
one=$(echo "${wall[1]}" | median)
many=$(echo "${wall[$threads]}" | median)
printf 'speedup on %d threads (median wall times): %.2f\n' "$threads" "$(echo "$one / $many" | bc -l)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
