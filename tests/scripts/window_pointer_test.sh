#!/usr/bin/env bash
# Pointer play in a real SDL window under Xvfb, at scale 2: a dorva match against the
# computer whose handicaps are typed and whose every setting and shot is made with the
# mouse (xdotool): a click and a drag on the cloth, a fine drag with the right button,
# clicks on the force gauge and the spin picture, a legend entry, a drag along the
# gauge, the middle button's shot, a click while the balls roll, the wheel's replay and
# the side button's figures, each ended by a click. Each shot is the one the pointer
# set, worked out here from the screen's geometry; the record of the window's run
# replays headless to the window's trace and screen. Skips (status 0) only where Xvfb
# is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_pointer_test.sh BUILD_DIR}"

# The VGA screen's geometry (640 x 480): the cloth from (24, 141) to (600, 420), the
# gauge's cells at y 86, the cell of level L from x 64 + L, 10 wide; the spin panel's
# picture centred on (505, 59); "F : FORCE" at (150, 20), 9 characters of 8 pixels.
scale=2

# wait_turn: the person (player 1) is to aim again: a shot more has been judged and
# the last one leaves the turn to player 1.
wait_turn() {
    local want=$(($(events judged) + 1)) _
    for _ in $(seq 1200); do
        if [ "$(events judged)" -ge "$want" ] &&
            grep '"ev":"judged"' "$cur_dir/trace.jsonl" | tail -1 | grep -q '"order":0,'; then
            return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "$cur: the program ended early"
        sleep 0.1
    done
    fail "$cur: the turn did not come back to player 1"
}

# The computer at level 1: a short turn.
start_game mouse dorva --scale "$scale" --computer 2 --level 1 --seed 1 --record rec.keys
type_tokens text:100 Enter text:100 Enter wait:display
# Shot 1. The cursor to (450, 200), then to (300, 350) and dragged to (470, 180); the
# right button's drag of (+9, -5) moves it a quarter of that, to the nearest pixel:
# (472, 179). The gauge's cell of level 250 (x 314 to 323), the spin marker 6 right of
# the picture's centre and 8 above it, and the middle button's shot; a click while the
# balls roll is a key they take and drop.
mouse move 450 200 click 1
mouse move 300 350 down 1 move 380 260 move 470 180 up 1
mouse move 200 380 down 3 move 205 378 move 209 375 up 3
mouse move 319 90 click 1
mouse move 511 51 click 1
mouse move 300 300 click 2
type_tokens wait:launch
mouse click 1
wait_turn
# Shot 2: F by its legend entry, the gauge dragged from its cell 150 to 50, a click on
# the cloth at (400, 300) (D first), the spin marker on the picture's centre, the shot.
mouse move 180 24 click 1
mouse move 219 90 down 1 move 170 90 move 119 90 up 1
mouse move 400 300 click 1
mouse move 505 59 click 1
mouse move 300 300 click 2
wait_turn
# The wheel turned up: F3, the last shot again, which a click ends; the forward side
# button: F5, the figures, which a click ends.
mouse click 4
mouse click 1
mouse click 9
mouse click 1
type_tokens x # a key the aiming passes over: every pointer event before it has been read
close_window rec.keys

python3 - "$cur_dir/trace.jsonl" "$cur_dir/rec.keys" <<'PY' || fail "mouse: the run"
import json, sys
evs = [json.loads(l) for l in open(sys.argv[1])]
shots = [e for e in evs if e["ev"] == "shot" and e["order"] == 0]
assert len(shots) >= 2, shots
# Gauge level L: force (L + 10) * 24000 / 300; the spin offsets as pointed at.
want = [{"cx": 472, "cy": 179, "fx": 20800, "sp": 6, "ro": -8, "macci": 0},
        {"cx": 400, "cy": 300, "fx": 4800, "sp": 0, "ro": 0, "macci": 0}]
for shot, w in zip(shots, want):
    assert {k: shot[k] for k in w} == w, (shot, w)
assert any(e["ev"] == "computer" for e in evs), "the computer never played"
tokens = [k for l in open(sys.argv[2]) if not l.startswith("#") for k in l.split()]
# The pointer's keys are the person's (not marked ~), the shot's Tab among them, and
# the click while the balls rolled a key taken while busy.
person = [k for k in tokens if not k.startswith("~")]
assert person.count("Tab") == 2 and "f" in person and "s" in person and "d" in person, person
assert any(k.startswith("!Space@") for k in person), person
assert person[-1] == "x", person
assert "F3" in person and "F5" in person, person
assert any(e["ev"] == "replay" for e in evs), "no replay"
PY

# The record replays headless to the window's trace and screen (the computer searching
# again, so that its events are whole).
(cd "$work" && timeout 120 "$build/bin/dorva" --headless --search-again --keys "$cur_dir/rec.keys" \
    --trace mouse.headless.jsonl --screenshot mouse.headless.png 2>mouse.headless.err) ||
    fail "mouse: the record did not replay: $(cat "$work/mouse.headless.err")"
check_same_run mouse
echo "ok: a dorva match against the computer played by mouse at scale $scale; its record replays headless to the same trace and screen"
