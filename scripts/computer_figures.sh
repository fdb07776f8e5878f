#!/usr/bin/env bash
# The computer player's figures (HACKING.md), from bench/computer_bench.cpp: the ladder
# of each program (each level against the one below in MATCHES matches, every match a
# job of its own on JOBS threads; each level's general average), the share of chosen
# points that score with each level's own slip on 1000 seeded random layouts, and the
# thinking time of the top levels on one thread.
#   scripts/computer_figures.sh BUILD_DIR [MATCHES] [JOBS]
set -euo pipefail
build=${1:?usage: computer_figures.sh BUILD_DIR [MATCHES] [JOBS]}
matches=${2:-200}
jobs=${3:-8}
bench=$build/bin/computer_bench
[ -x "$bench" ] || { echo "no $bench: build with -DBILLIARD_BENCH=ON"; exit 2; }

for prog in dorva qorin3; do
    "$bench" ladder "$prog" --matches "$matches" --jobs "$jobs"
done
for prog in dorva qorin3; do
    for level in 1 2 3 4 5 6 7 8 9 10 11; do
        "$bench" layouts "$prog" --layouts 1000 --level "$level" --threads 1
    done
done
for prog in dorva qorin3; do
    "$bench" layouts "$prog" --layouts 300 --level 11 --threads 1 --finish
done
