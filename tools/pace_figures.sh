#!/usr/bin/env bash
# The pace figures of the window backend, measured on a long shot of qorin3 in a real
# window under Xvfb with the real clock:
#   - the median step period over its intended length (dt, plus 8 ms in a step that
#     clicks): target 0.98 to 1.03;
#   - CPU while a control waits for a key: target under 1 % of one core;
#   - CPU while the balls roll: target under 10 % of one core.
# Usage: tools/pace_figures.sh BUILD_DIR   (a release build gives the figures that count)
set -euo pipefail

build=$(cd "${1:?usage: pace_figures.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
game=$build/bin/qorin3
py=/usr/bin/python3
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export BILLIARD_PACE_LOG=$work/pace.log
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

(cd "$work" && exec "$game" --trace trace.jsonl >game.out 2>game.err) &
game_pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --all --pid "$game_pid" --name '^qorin3$' | head -1)
xdotool windowfocus --sync "$win"

wait_for() {  # EVENT [TIMEOUT_S]
    for _ in $(seq $((${2:-30} * 10))); do
        grep -q "\"ev\":\"$1\"" "$work/trace.jsonl" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "no \"$1\" event"
    exit 1
}
ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
now() { date +%s.%N; }
hz=$(getconf CLK_TCK)
cpu() {  # TICKS_A TICKS_B T_A T_B -> percent of one core
    awk -v a="$1" -v b="$2" -v s="$3" -v e="$4" -v hz="$hz" \
        'BEGIN { printf "%.2f", 100 * (b - a) / hz / (e - s) }'
}

xdotool type --delay 40 120
xdotool key Return
xdotool type --delay 40 200
xdotool key Return
wait_for display
dt=$(grep '"ev":"display"' "$work/trace.jsonl" | head -1 | sed 's/.*"dt":\([0-9]*\).*/\1/')

# Waiting for a key in the aiming cursor.
sleep 1
t0=$(now); c0=$(ticks)
sleep 5
t1=$(now); c1=$(ticks)
idle=$(cpu "$c0" "$c1" "$t0" "$t1")

# A long shot: the force gauge full, then shoot.
xdotool key f
for _ in $(seq 16); do xdotool key Right; done
xdotool key Tab
wait_for launch
t2=$(now); c2=$(ticks)
wait_for rest 120
t3=$(now); c3=$(ticks)
roll=$(cpu "$c2" "$c3" "$t2" "$t3")
"$py" "$repo/tests/window/xwin.py" close "$win"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
game_pid=""

echo "step wait dt = $dt ms, shot of $(awk -v s="$t2" -v e="$t3" 'BEGIN { printf "%.1f", e - s }') s"
python3 "$here/pace_stats.py" "$work/pace.log" "$dt" | sed 's/^/  /'
median=$(python3 "$here/pace_stats.py" "$work/pace.log" "$dt" | awk '/^MEDIAN/ {print $2}')
verdict() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { print (v >= lo && v <= hi) ? "ok" : "OFF TARGET" }'; }
printf 'median step period / intended: %s   (target 0.98 to 1.03)  %s\n' "$median" "$(verdict "$median" 0.98 1.03)"
printf 'CPU waiting for a key:         %s %%  (target under 1 %%)    %s\n' "$idle" "$(verdict "$idle" 0 1)"
printf 'CPU while the balls roll:      %s %%  (target under 10 %%)   %s\n' "$roll" "$(verdict "$roll" 0 10)"
