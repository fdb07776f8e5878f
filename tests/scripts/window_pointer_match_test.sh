#!/usr/bin/env bash
# A whole dorva match by mouse in a real SDL window under Xvfb, at scale 2: the
# handicaps typed (100 each, a count of 50), then every shot of the person set and shot
# with the mouse (a click on the cloth, on the force gauge and on the spin picture, the
# middle button), against the computer at level 9 until the computer wins (with this seed
# the person shoots four times, each setting once); a click ends the "WIN !"
# display, the new match starts with the person to shoot, and the middle button on
# "ESC : QUIT" ends the run. The record replays headless to the window's trace and
# screen. Skips (status 0) only where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_pointer_match_test.sh BUILD_DIR}"

# The VGA screen's geometry (640 x 480): the cloth from (24, 141) to (600, 420), the
# gauge's cells at y 86, the cell of level L from x 64 + L, 10 wide; "ESC : QUIT" at
# (30, 4), 10 characters of 8 pixels.
scale=2

last_judged() { grep '"ev":"judged"' "$cur_dir/trace.jsonl" | tail -1; }

# wait_next: a shot more has been judged and either the match is won or the turn is
# player 1's (the person's) again. Prints "won" or "turn".
wait_next() {
    local want=$(($(events judged) + 1)) _ j
    for _ in $(seq 1800); do
        if [ "$(events judged)" -ge "$want" ]; then
            j=$(last_judged)
            case $j in
                *'"win":1'*) echo won && return 0 ;;
                *'"order":0,'*) echo turn && return 0 ;;
            esac
            want=$(($(events judged) + 1))
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "$cur: the program ended early"
        sleep 0.1
    done
    fail "$cur: neither a win nor the person's turn came"
}

t0=$SECONDS
start_game match dorva --scale "$scale" --computer 2 --level 9 --seed 1 --record rec.keys
type_tokens text:100 Enter text:100 Enter wait:display
# Each of the person's shots, the four settings in turn: the cursor put by a click on the
# cloth, a click on the gauge's cell of level L (x 64 + L to 73 + L), a click on the spin
# picture (centred on (505, 59)), the middle button's shot. The shots are bounded: a match
# of 50 points, the computer winning.
settings=("400 300 50 505 59" "250 200 120 511 51" "520 380 200 501 64" "150 350 80 508 62")
state=turn person_shots=0
while [ "$state" = turn ]; do
    [ "$person_shots" -lt 30 ] || fail "match: no win after $person_shots shots of the person"
    read -r ax ay level px py <<<"${settings[$((person_shots % 4))]}"
    mouse move "$ax" "$ay" click 1
    mouse move $((69 + level)) 90 click 1
    mouse move "$px" "$py" click 1
    mouse move 300 300 click 2
    person_shots=$((person_shots + 1))
    state=$(wait_next)
done
# The win is judged after its tones, as "WIN !" starts to blink; a click ends it (the
# match's "match" event written) and the new match starts at once, the person to shoot:
# the middle button on the legend's ESC ends the run.
sleep 0.5
mouse move 300 300 click 1
for _ in $(seq 100); do
    [ "$(events match)" -gt 0 ] && break
    sleep 0.1
done
[ "$(events match)" -gt 0 ] || fail "match: the click on \"WIN !\" did not end the match"
sleep 0.3
mouse move 60 8 click 2
pid=$game_pid
wait_exit "the middle button on ESC : QUIT"
check_clean "$pid" rec.keys
window_time=$((SECONDS - t0))

python3 - "$cur_dir/trace.jsonl" "$cur_dir/rec.keys" "$person_shots" <<'PY' || fail "match: the run"
import json, sys
evs = [json.loads(l) for l in open(sys.argv[1])]
person_shots = int(sys.argv[3])
# Every shot of the person is the one the pointer set, the four in turn: the cursor where
# clicked, gauge level L giving the force (L + 10) * 24000 / 300, the spin marker's offset
# from the picture's centre.
settings = [(400, 300, 50, 0, 0), (250, 200, 120, 6, -8), (520, 380, 200, -4, 5),
            (150, 350, 80, 3, 3)]
mine = [e for e in evs if e["ev"] == "shot" and e["order"] == 0]
assert len(mine) == person_shots >= 4, (len(mine), person_shots)
for i, s in enumerate(mine):
    cx, cy, level, sp, ro = settings[i % 4]
    want = (cx, cy, (level + 10) * 24000 // 300, sp, ro, 0)
    assert (s["cx"], s["cy"], s["fx"], s["sp"], s["ro"], s["macci"]) == want, (i, s)
# One match, won by the computer (player 2): the last shot before the win is its own,
# its judgement the win, the "match" event says so; then the run ends by Esc with status 0.
wins = [i for i, e in enumerate(evs) if e["ev"] == "judged" and e["win"] == 1]
assert len(wins) == 1, wins
last_shot = [e for e in evs[:wins[0]] if e["ev"] == "shot"][-1]
assert last_shot["order"] == 1, last_shot
assert evs[wins[0]]["score"][1] <= 0, evs[wins[0]]
won = [e for e in evs if e["ev"] == "match" and e.get("how") == "won"]
assert len(won) == 1 and won[0]["winner"] == 1, won
assert any(e["ev"] == "computer" for e in evs[:wins[0]]), "the computer never played"
# No shot after the win: the new match started and Esc ended it in its first turn.
assert not [e for e in evs[wins[0]:] if e["ev"] == "shot"], "a shot after the win"
assert evs[-1] == {"ev": "end", "status": 0}, evs[-1]
tokens = [k for l in open(sys.argv[2]) if not l.startswith("#") for k in l.split()]
person = [k for k in tokens if not k.startswith("~")]
# The person's keys: the handicaps typed, then only what the mouse gave: a Tab per
# shot, the click that ended "WIN !", and Esc last.
assert person.count("Tab") == person_shots, person
assert person[-1] == "Esc", person
PY

(cd "$work" && timeout 120 "$build/bin/dorva" --headless --search-again --keys "$cur_dir/rec.keys" \
    --trace match.headless.jsonl --screenshot match.headless.png 2>match.headless.err) ||
    fail "match: the record did not replay: $(cat "$work/match.headless.err")"
check_same_run match
echo "ok: a whole dorva match by mouse, $person_shots shots of the person, won by the computer at level 9 in ${window_time} s of window time; its record replays headless to the same trace and screen"
