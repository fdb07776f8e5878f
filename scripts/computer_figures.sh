#!/usr/bin/env bash
# The computer player's figures (the goals of HACKING.md), from bench/computer_bench.cpp:
# level 5's points on 1000 seeded random layouts (thinking time on one thread), each
# level against the one below in 200 matches of each program, and the points per inning
# of each level of dorva in matches against itself.
#   scripts/computer_figures.sh BUILD_DIR [MATCHES] [JOBS]
set -euo pipefail
build=${1:?usage: computer_figures.sh BUILD_DIR [MATCHES] [JOBS]}
matches=${2:-200}
jobs=${3:-8}
bench=$build/bin/computer_bench
[ -x "$bench" ] || { echo "no $bench: build with -DBILLIARD_BENCH=ON"; exit 2; }

"$bench" layouts dorva --layouts 1000 --level 5 --threads 1
"$bench" layouts dorva --layouts 1000 --level 5 --threads 1 --finish
"$bench" layouts qorin3 --layouts 1000 --level 5 --threads 1
"$bench" layouts qorin3 --layouts 1000 --level 5 --threads 1 --finish
"$bench" layouts dorva --layouts 200 --level 5 --threads 0
for level in 1 2 3 4 5; do
    "$bench" matches dorva --levels "$level" "$level" --matches "$matches" --jobs "$jobs"
done
for prog in dorva qorin3; do
    for level in 2 3 4 5; do
        "$bench" matches "$prog" --levels "$level" $((level - 1)) --matches "$matches" --jobs "$jobs"
    done
done
