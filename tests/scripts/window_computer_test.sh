#!/usr/bin/env bash
# The computer player in a real SDL window under Xvfb: a match against it played to a
# win, the key that ends the win display, and the next match's first turn; keys typed
# while it thinks and types its own are dropped; Esc and the close request while it
# thinks end the program at once with status 0. The window's trace and screen are the
# headless run's of the same keys (without the dropped ones). Skips (status 0) only
# where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_computer_test.sh BUILD_DIR}"

# wait_tone HZ: the trace has a tone of HZ.
wait_tone() {
    local _
    for _ in $(seq 1200); do
        grep -q "\"hz\":$1," "$cur_dir/trace.jsonl" 2>/dev/null && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "$cur: the program ended early"
        sleep 0.1
    done
    fail "$cur: no tone of $1 Hz in the trace"
}

# --- a match against the computer, to its win ---
# Player 1 shoots at once and misses; the computer (player 2, level 11: the perfect
# player) runs out its 50 and wins with a bank shot. The key x ends the win display; a
# new match begins, and player 1 is to aim.
args=(--computer 2 --level 11 --seed 1)
run_headless match dorva "${args[@]}" -- text:100 Enter text:100 Enter Tab x
start_game match dorva --scale 1 "${args[@]}"
type_tokens text:100 Enter text:100 Enter wait:display Tab
wait_tone 2050 # the last of the win's rising tones
type_tokens x
check_shows "$work/match.headless.png" 1
close_window
check_same_run match
python3 - "$cur_dir/trace.jsonl" <<'PY' || fail "match: not a match won by the computer"
import json, sys
evs = [json.loads(l) for l in open(sys.argv[1])]
judged = [e for e in evs if e["ev"] == "judged"]
assert judged[-1]["win"] == 1 and judged[-1]["order"] == 1, judged[-1]
assert [e["player"] for e in evs if e["ev"] == "computer"] == [1] * (len(judged) - 1)
PY
# The window (not the headless run before it) added the match to the history in the
# user's data folder.
python3 - "$XDG_DATA_HOME/billiard/history.jsonl" <<'PY' || fail "match: the history"
import json, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 1, lines
h = json.loads(lines[0])
assert h["program"] == "dorva" and h["winner"] == 1 and h["handicaps"] == [100, 100], h
assert h["players"] == [{"who": "person"}, {"who": "computer", "level": 11}], h
assert h["figures"][1]["points"] >= 5 and h["figures"][1]["banks"] >= 1, h
PY
echo "ok: a match against the computer played to its win in the window, as headless, and kept in the history"

# --- keys typed while it thinks and types are dropped ---
# The computer is player 1: three Lefts typed with the last Enter of the handicaps
# reach it and are lost; it misses, player 2 shoots at once, its second shot follows,
# and player 2 is to aim: the same run as without the Lefts.
args=(--computer 1 --level 1 --seed 4)
run_headless dropped qorin3 "${args[@]}" -- text:30 Enter text:30 Enter Tab
start_game dropped qorin3 --scale 1 "${args[@]}"
type_tokens text:30 Enter text:30
timeout 10 xdotool key --delay 0 Return Left Left Left || fail "dropped: xdotool cannot type"
typed=$((typed + 1)) # the Lefts are never read
wait_keys "$typed"
type_tokens wait:rest Tab wait:rest wait:rest
check_shows "$work/dropped.headless.png" 1
close_window
check_same_run dropped
echo "ok: keys typed while the computer thinks and types are dropped"

# --- Esc and the close request while it thinks ---
for how in esc close; do
    start_game "think-$how" qorin3 --scale 1 --computer 1 --level 11 --seed 2
    type_tokens text:500 Enter text:500
    pid=$game_pid
    if [ $how = esc ]; then
        # Typed with the last Enter: the first thing the computer finds when it looks.
        timeout 10 xdotool key --delay 0 Return Escape || fail "think-esc: xdotool cannot type"
        wait_exit "Esc while the computer thinks"
        check_clean "$pid"
    else
        # The close request a moment after the last Enter, from one process: it comes
        # while the display is set up and the computer thinks, or, with a computer quick
        # to choose, while it types; either way the program ends at once, with no shot.
        timeout 10 "$win_py" - "$win" "$helpers" <<'PY' || fail "think-close: cannot type and close"
import sys, time
from Xlib import X, XK, display
from Xlib.ext import xtest
sys.path.insert(0, sys.argv[2])
import xwin
d = display.Display()
code = d.keysym_to_keycode(XK.string_to_keysym("Return"))
xtest.fake_input(d, X.KeyPress, code)
xtest.fake_input(d, X.KeyRelease, code)
d.sync()
time.sleep(0.015)
xwin.close(d, int(sys.argv[1], 0))
PY
        wait_exit "the close request while the computer thinks"
        check_clean "$pid"
    fi
    grep -q '"ev":"display"' "$cur_dir/trace.jsonl" || fail "think-$how: ended before the display"
    [ $how = close ] || ! grep -q '"ev":"computer"' "$cur_dir/trace.jsonl" ||
        fail "think-$how: the computer had chosen"
    ! grep -q '"ev":"shot"' "$cur_dir/trace.jsonl" || fail "think-$how: a shot was made"
    echo "ok: $how while the computer thinks ends the program with status 0"
done
