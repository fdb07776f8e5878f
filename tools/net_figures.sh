#!/usr/bin/env bash
# Network play's figures on loopback (see HACKING, Network protocol): the time from a key
# read on a table (typed into its window, or read by a headless one) to the same key read
# on its joiner, what a watcher joining a match of about 500 shots pays before it is live,
# and the bytes a shot sends. About two minutes; it needs strace, Xvfb and xdotool. Pinned
# to two cores (NET_FIGURES_CPUS, default 2,3).
#   tools/net_figures.sh [BUILD_DIR]     (default build-rel)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-rel}" && pwd)
for tool in strace Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "net_figures: $tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
taskset -c "${NET_FIGURES_CPUS:-2,3}" timeout 600 python3 "$here/tools/net_figures.py" "$build" "$work"
